// The icons of the library, drawn on the canvas.
