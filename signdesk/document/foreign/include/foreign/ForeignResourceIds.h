#pragma once
// Texts of the import of foreign files.

// The file is no raster file of the expected kind.
#define IDS_IMPORT_BAD_RTC 182
// The file could not be read, or not written in its format (its name follows).
#define IDS_IMPORT_UNREADABLE 183
// No converter reads the file (a format with the file's name).
#define IDS_IMPORT_NO_CONVERTER 275
// Converting a content object found nothing to make paths of.
#define IDS_CONVERT_NOTHING 210
// After a metafile or artwork import: convert it into editable shapes now?
#define IDS_IMPORT_CONVERT_QUESTION 290
// Parts of a metafile (text, pictures, regions) were left out of the conversion.
#define IDS_METAFILE_PARTS_LEFT_OUT 339
// The clipboard's metafile could not be read.
#define IDS_PASTE_METAFILE_UNREADABLE 291
// A Windows metafile could not be created for the export.
#define IDS_EXPORT_NO_METAFILE 389
// The title of an OLE object's property sheet.
#define IDS_OLE_SHEET_TITLE 167
// An OLE object would open in its server, and no server runs here.
#define IDS_OLE_NO_SERVER 393
// What a converter passed over ("%1" the list: "3 blocks and 2 hatches").
#define IDS_IMPORT_LEFT_OUT 3740
#define IDS_IMPORT_LEFT_OUT_ONE 3741
// Nothing could be imported ("%1" the file) and what was passed over ("%2").
#define IDS_IMPORT_ONLY_LEFT_OUT 3742
// A converter read the file and found nothing to draw ("%1" the file).
#define IDS_IMPORT_NOTHING 3744
// A converter is there and the file is empty ("%1" the file).
#define IDS_IMPORT_EMPTY 3745
// A converter is there and could not read the file ("%1" the file, "%2" its extension).
#define IDS_IMPORT_CONVERTER_FAILED 3746
// PostScript without artwork the program reads ("%1" the file).
#define IDS_IMPORT_NOT_ARTWORK 3743
