#pragma once
// Texts of the path library's errors in the program's resource module.

// The reasons (CPathLibraryException).
#define IDS_PATHLIB_TOO_COMPLEX 3762
#define IDS_PATHLIB_NO_MEMORY 3763
#define IDS_PATHLIB_OUT_OF_RANGE 3764
#define IDS_PATHLIB_DATA_ENDED 3765
#define IDS_PATHLIB_OTHER 3766
