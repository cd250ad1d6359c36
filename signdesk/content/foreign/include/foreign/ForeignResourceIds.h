#pragma once
// Texts of the import of foreign files.

// The file is no raster file of the expected kind.
#define IDS_IMPORT_BAD_RTC 182
// The file could not be read, or not written in its format (its name follows).
#define IDS_IMPORT_UNREADABLE 183
// No converter reads the file (a format with the file's name).
#define IDS_IMPORT_NO_CONVERTER 275
