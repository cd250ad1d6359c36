#pragma once
// Moves a finished path into a path object: the object's geometry is replaced by the path's
// (closed first) with its accuracy, the object's box and stamp follow; its colour, layer and
// attributes stay. The path is left without sub-paths.

class CPathObj;
class Path;

void TakePathContents(CPathObj& obj, Path& source);
