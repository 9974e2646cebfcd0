// The geodetic database readers (filled in below).
