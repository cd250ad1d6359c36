#pragma once
// The Bezier record file: records of a command byte and two little-endian 32-bit floats.

class Path;

// Appends the file's records to out, each coordinate scaled (y by scaleY), and closes the last
// sub-path. Command 255 ends the file, so does a coordinate that is not finite (its partial
// sub-path is dropped). A missing or empty file adds nothing.
void ReadPathRecordFile(const char* file, Path& out, float scaleX, float scaleY);
