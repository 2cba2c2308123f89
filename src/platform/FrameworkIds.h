// The window framework's own resource and command identifiers: the standard commands, bars,
// panes and preview buttons, and the strings the framework loads. The program's own are in
// res/ResourceIds.h; the texts of both are in the string table under res/data.
#pragma once

// Standard commands.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_PREVIEW = 57608;
constexpr int ID_FILE_MRU_FILE1 = 57616;
// The recent-file list takes the ids from ID_FILE_MRU_FILE1 on, one for each entry.
constexpr int ID_FILE_MRU_FILE2 = 57617;
constexpr int ID_FILE_MRU_FILE3 = 57618;
constexpr int ID_FILE_MRU_FILE4 = 57619;
constexpr int ID_FILE_MRU_LAST = 57631;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_REDO = 57644;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_HELP_INDEX = 57666;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;

// Window ids of the bars: the commands that show and hide them.
constexpr int AFX_IDW_TOOLBAR = 59392;
constexpr int AFX_IDW_STATUS_BAR = 59393;

// Status bar panes.
constexpr int ID_SEPARATOR = 0;
constexpr int ID_INDICATOR_CAPS = 59137;
constexpr int ID_INDICATOR_NUM = 59138;
constexpr int ID_INDICATOR_SCRL = 59139;

// Print preview bar and its buttons.
constexpr int AFX_IDW_PREVIEW_BAR = 59394;
constexpr int AFX_ID_PREVIEW_CLOSE = 58112;
constexpr int AFX_ID_PREVIEW_NUMPAGE = 58113;
constexpr int AFX_ID_PREVIEW_NEXT = 58114;
constexpr int AFX_ID_PREVIEW_PREV = 58115;
constexpr int AFX_ID_PREVIEW_PRINT = 58116;
constexpr int AFX_ID_PREVIEW_ZOOMIN = 58117;
constexpr int AFX_ID_PREVIEW_ZOOMOUT = 58118;

// Strings: the program's title (captions of the frame, message boxes and help), the idle
// status text, the progress box and the preview.
constexpr int AFX_IDS_APP_TITLE = 57344;
constexpr int AFX_IDS_IDLEMESSAGE = 57345;
constexpr int AFX_IDS_PRINTONPORT = 61504;
constexpr int AFX_IDS_ONEPAGE = 61505;
constexpr int AFX_IDS_TWOPAGE = 61506;
constexpr int AFX_IDS_PRINTPAGENUM = 61507;
constexpr int AFX_IDS_PREVIEWPAGEDESC = 61508;
constexpr int AFX_IDP_FAILED_TO_START_PRINT = 61702;
constexpr int AFX_IDP_FAILED_TO_LAUNCH_HELP = 61703;
constexpr int AFX_IDP_PARSE_INT = 61712;

// Whether to print a drawing that leaves the printable area; the paper the preview shows.
constexpr int IDS_PRINT_ANYWAY = 6818;
constexpr int IDS_PREVIEW_PAPER = 6819;
// What a screen reader calls the preview's pages.
constexpr int IDS_PREVIEW_NAME = 6820;

// The font dialog's lists, named after their fields.
constexpr int IDS_FONT_LIST_NAME = 6981;

// The notice of characters no installed face draws.
constexpr int IDS_GLYPH_MISSING = 6951;
constexpr int IDS_GLYPHS_MISSING = 6952;
constexpr int IDS_GLYPH_NAME = 6953;
constexpr int IDS_GLYPH_LIST_SEPARATOR = 6954;

// The help window and help that cannot start.
constexpr int IDS_HELP_BACK = 6971;
constexpr int IDS_HELP_FORWARD = 6972;
constexpr int IDS_HELP_CONTENTS = 6973;
constexpr int IDS_HELP_CLOSE = 6974;
constexpr int IDS_HELP_LOOKED_IN = 6975;
constexpr int IDS_HELP_PATH_SEPARATOR = 6976;
constexpr int IDS_HELP_CANNOT_READ = 6977;
