// Ids shared by the framework tests' resource source and the tests.
#define IDD_JOB 100
#define IDC_COUNT 101
#define IDC_WIDTH 102
#define IDC_NAME 103
#define IDC_KIND 104
#define IDC_MIRROR 105
#define IDC_LEFT 106
#define IDC_CENTRE 107
#define IDC_RIGHT 108
#define IDC_SPIN 109
#define IDC_COPIES 110
#define IDC_SLIDER 111
#define IDC_SIZE 112
#define IDR_CONTEXT 200
#define ID_PROPERTIES 201
#define ID_COPY 202
#define ID_PASTE 203
#define IDR_DOCFRAME 300
#define ID_TEST_UNDO 301
#define IDR_TOOLS 310
#define IDR_RECENTFRAME 320
#define ID_TOOL_A 311
#define ID_TOOL_B 312
#define ID_TOOL_C 313
#define IDD_FILE_CHILD 140
#define IDC_CHILD_CHECK 141
#define IDC_CHILD_AREA 142
#define IDS_PLAN_DOC 143
#define IDS_PLAN_TITLE 144
#define IDS_PASTE_OWN 145
#define IDD_TEST_BAR 150
#define IDC_BAR_OWN 151
#define IDC_BAR_FRAME 402   // a command only the test frame takes
#define IDC_TOOLS_LABEL 160 // a label and a field placed on the tool bar
#define IDC_TOOLS_FIELD 161
