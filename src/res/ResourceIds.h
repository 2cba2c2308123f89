// Resource and command identifiers: the framework's standard ones and the program's own.
#pragma once

// Resources shared by the main menu, accelerators, toolbar, icon and document string.
constexpr int IDR_MAINFRAME = 2;
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDC_ABOUT_TEXT = 101;
constexpr int IDR_VIEW_POPUP = 113;

// The program's own commands.
constexpr int ID_INPUT_ITEMS = 32768;    // 入力 / 複数枚同一
constexpr int ID_OPTIONS = 32769;        // ｵﾌﾟｼｮﾝ
constexpr int ID_INPUT_MULTIPLE = 32770; // 入力 / 複数種類
constexpr int ID_VIEW_PREV_PAGE = 32771;
constexpr int ID_VIEW_NEXT_PAGE = 32772;
constexpr int ID_INPUT_SPECIAL = 32773;   // 入力 / 特別指定
constexpr int ID_INPUT_MERGE_OFF = 32774; // 入力 / 一覧を使わない

// The framework's commands.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_PREVIEW = 57608;
constexpr int ID_FILE_MRU_FILE1 = 57616;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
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

// Strings.
constexpr int AFX_IDS_APP_TITLE = 57344;
constexpr int AFX_IDS_IDLEMESSAGE = 57345;
constexpr int AFX_IDS_PRINTONPORT = 61504;
constexpr int AFX_IDS_ONEPAGE = 61505;
constexpr int AFX_IDS_TWOPAGE = 61506;
constexpr int AFX_IDS_PRINTPAGENUM = 61507;
constexpr int AFX_IDS_PREVIEWPAGEDESC = 61508;
constexpr int AFX_IDP_FAILED_TO_START_PRINT = 61702;
constexpr int AFX_IDP_FAILED_TO_LAUNCH_HELP = 61703;
// The program's own: the profile could not be written (%1 is the reason).
constexpr int IDS_PROFILE_WRITE_FAILED = 7001;
// Why (%1 the file or "[section] key").
constexpr int IDS_PROFILE_LINE_BREAK = 7002;
constexpr int IDS_PROFILE_BAD_KEY = 7003;
constexpr int IDS_PROFILE_BAD_TEXT = 7004;
constexpr int IDS_PROFILE_NO_FILE = 7005;
constexpr int IDS_PROFILE_DANGLING_LINK = 7006;
constexpr int IDS_PROFILE_NOT_A_FILE = 7007;
constexpr int IDS_PROFILE_READ_ONLY = 7008;
constexpr int IDS_PROFILE_LOCKED = 7009;
constexpr int IDS_PROFILE_NOT_CONVERTIBLE = 7010;
constexpr int IDS_PROFILE_DISK_FULL = 7011;
constexpr int IDS_PROFILE_NO_PERMISSION = 7012;
constexpr int IDS_PROFILE_READ_ONLY_DISK = 7013;
constexpr int IDS_PROFILE_NOT_A_DIRECTORY = 7014;
constexpr int IDS_PROFILE_NO_DIRECTORY = 7015;
constexpr int IDS_PROFILE_IO_ERROR = 7016;
constexpr int IDS_PROFILE_SYSTEM_ERROR = 7017;
constexpr int IDS_PROFILE_LINK_LOOP = 7018;
constexpr int IDS_PROFILE_NAME_TOO_LONG = 7019;
constexpr int IDS_PROFILE_TOO_BIG = 7020;
constexpr int IDS_PROFILE_UNKNOWN_ENCODING = 7021;
constexpr int IDS_PROFILE_CHANGED = 7022;
constexpr int IDS_PROFILE_ATTRIBUTES = 7023;
constexpr int IDS_PROFILE_MARKED_UTF8 = 7024;

// Why a print job did not reach the printer (shown after 61702).
constexpr int IDS_PRINT_NO_PRINTER = 6801;
constexpr int IDS_PRINT_STOPPED = 6802;
constexpr int IDS_PRINT_NOT_ACCEPTING = 6803;
constexpr int IDS_PRINT_NO_SPOOLER = 6804;
constexpr int IDS_PRINT_FORBIDDEN = 6805;
constexpr int IDS_PRINT_REFUSED = 6806;
constexpr int IDS_PRINT_JOB_ABORTED = 6807;
constexpr int IDS_PRINT_NO_TEMP_FILE = 6808;
constexpr int IDS_PRINT_CANNOT_WRITE = 6809;
constexpr int IDS_PRINT_CANNOT_START = 6810;
constexpr int IDS_PRINT_PAGE_FAILED = 6811;
constexpr int IDS_PRINT_NO_PAGE_LAYOUT = 6812;
constexpr int IDS_PRINT_JOB_STOPPED = 6813;
// The sheet against the printable area, before a job.
constexpr int IDS_PRINT_OFF_RIGHT = 6814;
constexpr int IDS_PRINT_OFF_BOTTOM = 6815;
constexpr int IDS_PRINT_OFF_LEFT = 6816;
constexpr int IDS_PRINT_OFF_TOP = 6817;
constexpr int IDS_PRINT_ANYWAY = 6818;
// The paper print preview shows.
constexpr int IDS_PREVIEW_PAPER = 6819;
// What a screen reader calls the preview's pages.
constexpr int IDS_PREVIEW_NAME = 6820;
