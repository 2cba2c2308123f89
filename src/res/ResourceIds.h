// The program's own resource, command and string identifiers. The window framework's are in
// platform/FrameworkIds.h, the printer's in gdi/printer/PrinterIds.h; one number has one name
// across them all (tests/res/StringTableTest.cpp).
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
constexpr int ID_INPUT_QR = 32790;        // 入力 / QRコード

// Strings, by their files under res/data/strings.

// The profile could not be written (%1 is the reason; app.json).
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

// The sheet against the printable area, before a job (print.json).
constexpr int IDS_PRINT_OFF_RIGHT = 6814;
constexpr int IDS_PRINT_OFF_BOTTOM = 6815;
constexpr int IDS_PRINT_OFF_LEFT = 6816;
constexpr int IDS_PRINT_OFF_TOP = 6817;
// The same of a back page (backs.json).
constexpr int IDS_PRINT_BACK_OFF = 7950;

// The title list and title names (dialogs.json, names.json).
constexpr int IDS_TITLE_REGISTERED = 6001;
constexpr int IDS_TITLE_NOT_SELECTED = 6002;
constexpr int IDS_TITLE_NOT_GIVEN = 6003;
constexpr int IDS_TITLE_HAS_SEPARATOR = 6004;
constexpr int IDS_TITLE_NAME_TOO_LONG = 6901;
constexpr int IDS_TITLE_NAME_BAD_CHAR = 6902;
constexpr int IDS_TITLE_NAME_BLANKS = 6903;

// The QR code dialog: its lists, the module size and the refusals (qr.json).
constexpr int IDS_QR_FORM_NONE = 7351;
constexpr int IDS_QR_FORM_VCARD = 7352;
constexpr int IDS_QR_FORM_MECARD = 7353;
constexpr int IDS_QR_FORM_TEXT = 7354;
constexpr int IDS_QR_MODULE_SIZE = 7355;
constexpr int IDS_QR_MODULE_SMALL = 7356;
constexpr int IDS_QR_TOO_LONG = 7357;
constexpr int IDS_QR_EMPTY = 7358;
constexpr int IDS_QR_NOT_ON_CARD = 7359;
constexpr int IDS_QR_INVALID_VALUE = 7360;
constexpr int IDS_QR_FAILED = 7361;

// The item input dialog (iteminput.json).
constexpr int IDS_ITEM_INVALID_VALUE = 6101;

// The options dialog: messages and unit labels (options.json).
constexpr int IDS_OPT_INVALID_VALUE = 6501;
constexpr int IDS_OPT_NO_COLUMNS = 6502;
constexpr int IDS_OPT_NO_LINES = 6503;
constexpr int IDS_OPT_NO_MAX_PAGE = 6504;
constexpr int IDS_OPT_NO_HEIGHT = 6505;
constexpr int IDS_OPT_NO_WIDTH = 6506;
constexpr int IDS_OPT_INCH_UNIT = 6507;
constexpr int IDS_OPT_INCH_NOTE = 6508;
constexpr int IDS_OPT_CENTI_UNIT = 6509;
constexpr int IDS_OPT_CENTI_NOTE = 6510;

// Lengths in ｾﾝﾁﾓｰﾄﾞ: the millimetres beside them, the dialogs' centimetre wording and
// refusals (lengths.json).
constexpr int IDS_LENGTH_MM = 7801;
constexpr int IDS_LENGTH_MM_ROUNDED = 7802;
constexpr int IDS_LENGTH_ROUNDED_NOTE = 7803;
constexpr int IDS_LENGTH_OPT_MM = 7804;
constexpr int IDS_LENGTH_BEYOND_PAPER = 7805;
constexpr int IDS_LENGTH_ITEM_NOTE = 7806;
constexpr int IDS_LENGTH_ITEM_MM = 7807;
constexpr int IDS_LENGTH_LINE_NOTE = 7808;
constexpr int IDS_LENGTH_LINE_MM = 7809;
constexpr int IDS_LENGTH_LINE_OFF_CARD = 7810;
constexpr int IDS_LENGTH_PICTURE_NOTE = 7811;
constexpr int IDS_LENGTH_QR_GROUP = 7812;
constexpr int IDS_LENGTH_QR_MM = 7813;
constexpr int IDS_LENGTH_QR_NOT_ON_CARD = 7814;

// The sheet presets: messages and label patterns (presets.json).
constexpr int IDS_PRESET_NONE_SELECTED = 6601;
constexpr int IDS_PRESET_NO_MARGIN = 6602;
constexpr int IDS_PRESET_BAD_MARGIN = 6603;
constexpr int IDS_PRESET_TOO_WIDE = 6604;
constexpr int IDS_PRESET_TOO_HIGH = 6605;
constexpr int IDS_PRESET_UNPRINTABLE = 6606;
constexpr int IDS_PRESET_WIDTH = 6611;
constexpr int IDS_PRESET_HEIGHT = 6612;
constexpr int IDS_PRESET_GAP = 6613;
constexpr int IDS_PRESET_GAP_LR = 6614;
constexpr int IDS_PRESET_COLUMNS = 6615;
constexpr int IDS_PRESET_LINES = 6616;
constexpr int IDS_PRESET_LEFT = 6617;
constexpr int IDS_PRESET_TOP = 6618;
constexpr int IDS_PRESET_PRINTER_MARGINS = 6619;
constexpr int IDS_PRESET_NO_LEFT = 6620;
constexpr int IDS_PRESET_NO_TOP = 6621;
constexpr int IDS_PRESET_CHOOSE = 6622;
constexpr int IDS_PRESET_UNIT_MM = 6623;
constexpr int IDS_PRESET_UNIT_INCH = 6624;
constexpr int IDS_PRESET_OTHER_PAPER = 6625;

// The alignment dialog and the alignment sheet: texts and messages (alignment.json).
constexpr int IDS_ALIGN_NOTE = 6651;
constexpr int IDS_ALIGN_NO_SHIFT = 6652;
constexpr int IDS_ALIGN_BAD_SHIFT = 6653;
constexpr int IDS_ALIGN_SHIFT_TOO_BIG = 6654;
constexpr int IDS_ALIGN_OUTSIDE = 6655;
constexpr int IDS_ALIGN_LEFT = 6656;
constexpr int IDS_ALIGN_TOP = 6657;
constexpr int IDS_ALIGN_NO_VALUE = 6658;
constexpr int IDS_ALIGN_DOC_TITLE = 6659;
constexpr int IDS_ALIGN_SHEET_TITLE = 6660;
constexpr int IDS_ALIGN_SHEET_NOTE = 6661;
constexpr int IDS_ALIGN_OFF_RIGHT = 6662;
constexpr int IDS_ALIGN_OFF_BOTTOM = 6663;

// The list of people: the merge dialog's texts and the list's problems (merge.json).
constexpr int IDS_MERGE_FILTER = 7101;
constexpr int IDS_MERGE_CHOOSE_CAPTION = 7102;
constexpr int IDS_MERGE_NO_FILE = 7103;
constexpr int IDS_MERGE_COUNTS = 7104;
constexpr int IDS_MERGE_NOTHING = 7105;
constexpr int IDS_MERGE_ROW = 7106;
constexpr int IDS_MERGE_BAD_ROW = 7107;
constexpr int IDS_MERGE_LOADING = 7108;
constexpr int IDS_MERGE_MORE_PROBLEMS = 7109;
constexpr int IDS_MERGE_AT_CELL = 7111;
constexpr int IDS_MERGE_AT_ROW = 7112;
constexpr int IDS_MERGE_AT_HEADER = 7113;
constexpr int IDS_MERGE_AT_FILE = 7114;
constexpr int IDS_MERGE_CANNOT_READ = 7121;
constexpr int IDS_MERGE_NOT_CSV = 7122;
constexpr int IDS_MERGE_UNKNOWN_HEADER = 7123;
constexpr int IDS_MERGE_TOO_MANY_CELLS = 7124;
constexpr int IDS_MERGE_LINE_BREAK = 7125;
constexpr int IDS_MERGE_TOO_LONG = 7126;
constexpr int IDS_MERGE_NO_GLYPH = 7127;
constexpr int IDS_MERGE_BAD_COPIES = 7128;
constexpr int IDS_MERGE_NOT_A_FILE = 7130;
constexpr int IDS_MERGE_DIRECTORY = 7131;
constexpr int IDS_MERGE_FIFO = 7132;
constexpr int IDS_MERGE_DEVICE = 7133;
constexpr int IDS_MERGE_SOCKET = 7134;
constexpr int IDS_MERGE_OTHER_KIND = 7135;
constexpr int IDS_MERGE_TOO_BIG = 7136;
constexpr int IDS_MERGE_CANCELLED = 7137;
constexpr int IDS_MERGE_STRAY_QUOTE = 7138;
constexpr int IDS_MERGE_OPEN_QUOTE = 7139;
constexpr int IDS_MERGE_CHANGED = 7140;
constexpr int IDS_MERGE_TWO_COLUMNS = 7141;

// The window shows a list's job (merge.json).
constexpr int IDS_MERGE_ON_SCREEN = 7150;

// What a screen reader calls the sheet view (view.json).
constexpr int IDS_VIEW_NAME = 7201;

// Editing on the card: the picked element's name and place in the status bar (view.json).
constexpr int IDS_EDIT_LINE = 7700;
constexpr int IDS_EDIT_LINE_START = 7701;
constexpr int IDS_EDIT_LINE_END = 7702;
constexpr int IDS_EDIT_PICTURE = 7703;
constexpr int IDS_EDIT_CODE = 7704;
constexpr int IDS_EDIT_PLACE = 7705;
constexpr int IDS_EDIT_PLACE_MM = 7706;
constexpr int IDS_EDIT_AT_EDGE = 7707;

// A card's pictures: why one cannot be drawn or taken (pictures.json).
constexpr int IDS_PICTURE_MISSING = 7601;
constexpr int IDS_PICTURE_CHANGED = 7602;
constexpr int IDS_PICTURE_NOT_A_FILE = 7603;
constexpr int IDS_PICTURE_UNREADABLE = 7604;
constexpr int IDS_PICTURE_TOO_LARGE = 7605;
constexpr int IDS_PICTURE_NOT_PICTURE = 7606;
constexpr int IDS_PICTURE_TRUNCATED = 7607;
constexpr int IDS_PICTURE_TOO_MANY_PIXELS = 7608;
constexpr int IDS_PICTURE_OUTSIDE = 7609;
constexpr int IDS_PICTURE_OFF_CARD = 7610;
constexpr int IDS_PICTURE_NO_SIZE = 7611;
constexpr int IDS_PICTURE_COPY_FAILED = 7612;
constexpr int IDS_PICTURE_FILTER = 7613;
constexpr int IDS_PICTURE_CHOOSE = 7614;
constexpr int IDS_PICTURE_MM = 7615;
constexpr int IDS_PICTURE_NONE = 7616;
constexpr int IDS_PICTURE_SHOWN_WITHOUT = 7617;
constexpr int IDS_PICTURE_UNREADABLE_FILE = 7618;

// The pages of the job on screen and the card on the clipboard (view.json).
// The status bar's pane: "ﾍﾟｰｼﾞ n / m".
constexpr int ID_INDICATOR_PAGE = 7900;
constexpr int IDS_COPY_TOO_LARGE = 7901;
constexpr int IDS_COPY_FAILED = 7902;
constexpr int IDS_COPY_DONE = 7903;
constexpr int IDS_PICTURE_PASTED = 7904;
constexpr int IDS_PICTURE_NO_FREE_SLOT = 7905;
// Profiles as files: 新規作成, 開く, 上書き保存, 名前を付けて保存, the recent-file list, 取り込み
// and the command line (files.json).
constexpr int IDS_FILE_FILTER = 7850;
constexpr int IDS_FILE_OPEN_CAPTION = 7851;
constexpr int IDS_FILE_NEW_CAPTION = 7852;
constexpr int IDS_FILE_SAVE_AS_CAPTION = 7853;
constexpr int IDS_FILE_MISSING = 7854;
constexpr int IDS_FILE_IS_FOLDER = 7855;
constexpr int IDS_FILE_NOT_REGULAR = 7856;
constexpr int IDS_FILE_UNREADABLE = 7857;
constexpr int IDS_FILE_TOO_LARGE = 7858;
constexpr int IDS_FILE_UTF16 = 7859;
constexpr int IDS_FILE_BINARY = 7860;
constexpr int IDS_FILE_NOT_PROFILE = 7861;
constexpr int IDS_FILE_BAD_UTF8 = 7862;
constexpr int IDS_FILE_OTHER_USER = 7863;
constexpr int IDS_FILE_READ_ONLY_OPENED = 7864;
constexpr int IDS_FILE_READ_ONLY_TITLE = 7865;
constexpr int IDS_FILE_SAVED = 7866;
constexpr int IDS_FILE_SAVE_FAILED = 7867;
constexpr int IDS_FILE_SAME_FILE = 7868;
constexpr int IDS_FILE_FOLDER_NOT_WRITABLE = 7869;
constexpr int IDS_FILE_TARGET_NOT_FILE = 7870;
constexpr int IDS_FILE_WRITE_FAILED = 7871;
constexpr int IDS_FILE_PICTURES_MISSED = 7872;
constexpr int IDS_FILE_RECENT_GONE = 7873;
constexpr int IDS_FILE_CLOSE_ITEM_DIALOG = 7874;
constexpr int IDS_FILE_READ_ONLY_NOT_SAVED = 7875;
constexpr int IDS_IMPORT_CAPTION = 7876;
constexpr int IDS_IMPORT_REPLACE = 7877;
constexpr int IDS_IMPORT_NONE = 7878;
constexpr int IDS_IMPORT_DONE = 7879;
constexpr int IDS_IMPORT_FAILED = 7880;
constexpr int IDS_CMD_USAGE = 7881;
constexpr int IDS_CMD_UNKNOWN_OPTION = 7882;
constexpr int IDS_CMD_TOO_MANY_FILES = 7883;
constexpr int IDS_CMD_CANNOT_OPEN = 7884;
constexpr int IDS_FILE_OPENED = 7885;
constexpr int IDS_FILE_CREATED = 7886;

// The title list's 取り込み... button (dialog 105).
constexpr int IDC_TITLE_IMPORT = 32810;
// Two-sided printing: the options' back list, the print flow's sides choice and its messages,
// and the alignment sheet's back (sides.json).
constexpr int IDS_OPT_NO_BACK = 8000;
constexpr int IDS_OPT_BACK_MISSING = 8001;
constexpr int IDS_OPT_BACK_ITSELF = 8002;
constexpr int IDS_SIDES_FRONT = 8003;
constexpr int IDS_SIDES_BACK = 8004;
constexpr int IDS_SIDES_DUPLEX_LONG = 8005;
constexpr int IDS_SIDES_DUPLEX_SHORT = 8006;
constexpr int IDS_SIDES_MANUAL_LONG = 8007;
constexpr int IDS_SIDES_MANUAL_SHORT = 8008;
constexpr int IDS_SIDES_NOTE = 8009;
constexpr int IDS_SIDES_NO_DUPLEX = 8010;
constexpr int IDS_SIDES_TURN_LONG = 8011;
constexpr int IDS_SIDES_TURN_SHORT = 8012;
constexpr int IDS_SIDES_FRONTS_ONLY = 8013;
constexpr int IDS_SIDES_SIZE_DIFFERS = 8014;
constexpr int IDS_SIDES_BACK_FILE = 8015;
constexpr int IDS_SIDES_FRONTS_ONLY_FILE = 8016;
constexpr int IDS_SIDES_BACK_FILE_TAG = 8017;
constexpr int IDS_ALIGN_BACK_NOTE = 8020;
constexpr int IDS_ALIGN_BACK_RIGHT = 8021;
constexpr int IDS_ALIGN_BACK_DOWN = 8022;
constexpr int IDS_ALIGN_BACK_TITLE = 8023;
constexpr int IDS_ALIGN_BACK_SHEET_NOTE = 8024;
// A back named by hand that is no title, or the title itself, told as printing starts.
constexpr int IDS_SIDES_BACK_MISSING = 8025;
constexpr int IDS_SIDES_BACK_ITSELF = 8026;
// アンドゥ and やり直し: their prompts with the step's name, the names of the steps, and why a
// step cannot be taken back or made again (edit.json).
constexpr int IDS_UNDO_PROMPT = 7750;
constexpr int IDS_REDO_PROMPT = 7751;
constexpr int IDS_STEP_ITEM_MOVE = 7752;
constexpr int IDS_STEP_ITEM_INPUT = 7753;
constexpr int IDS_STEP_ITEM_FONT = 7754;
constexpr int IDS_STEP_LINE = 7755;
constexpr int IDS_STEP_PICTURE = 7756;
constexpr int IDS_STEP_QR = 7757;
constexpr int IDS_STEP_TITLE_LIST = 7758;
constexpr int IDS_STEP_TITLE_ADD = 7759;
constexpr int IDS_STEP_TITLE_DELETE = 7760;
constexpr int IDS_STEP_CUR_TITLE = 7761;
constexpr int IDS_STEP_MERGE_LIST = 7762;
constexpr int IDS_STEP_MERGE_OFF = 7763;
constexpr int IDS_STEP_GUIDE_COLOR = 7764;
constexpr int IDS_STEP_OPTIONS = 7765;
constexpr int IDS_STEP_SPECIAL = 7766;
constexpr int IDS_STEP_OTHER = 7767;
constexpr int IDS_UNDO_REFUSED = 7768;
constexpr int IDS_REDO_REFUSED = 7769;
