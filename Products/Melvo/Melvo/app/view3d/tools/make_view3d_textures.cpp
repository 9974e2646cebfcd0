// Writes the 3-D view's textures into <folder> (the build's data folder's "Graphics").
#include <cstdio>
#include <string>

#include "ViewTextures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_view3d_textures <folder>\n");
    return 2;
  }
  std::string error;
  if (!Vyk::WriteViewTextures(argv[1], error)) {
    std::fprintf(stderr, "make_view3d_textures: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
