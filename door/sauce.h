// The art scene's SAUCE record: 128 bytes at a picture file's end ("SAUCE00"
// and the title, author, group and sizes), after an end-of-file character
// (Ctrl-Z) and an optional block of comment lines ("COMNT"). It describes the
// picture; it is no part of it.
#pragma once
#include <cstdint>
#include <cstdio>

// The number of bytes of the picture itself: the file's size without its
// SAUCE record and comment block, and without the Ctrl-Z that ends the
// picture when only more Ctrl-Z, NUL padding, line ends (CR, LF) or that
// block follow it (that run is looked for in the file's last megabyte
// only). The file position is left at the start.
int64_t PictureBytes(std::FILE* file, int64_t size);
