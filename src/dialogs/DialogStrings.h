// String table IDs of the dialogs' messages (res/data/strings/dialogs.json, names.json).
#pragma once

enum : int {
    IDS_TITLE_REGISTERED = 6001,
    IDS_TITLE_NOT_SELECTED = 6002,
    IDS_TITLE_NOT_GIVEN = 6003,
    IDS_TITLE_HAS_SEPARATOR = 6004,
    IDS_TITLE_NAME_TOO_LONG = 6901,
    IDS_TITLE_NAME_BAD_CHAR = 6902,
    IDS_TITLE_NAME_BLANKS = 6903,
};
