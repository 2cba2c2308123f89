// String table IDs of the dialogs' messages (res/data/strings/dialogs.json).
#pragma once

enum : int {
    IDS_TITLE_REGISTERED = 6001,
    IDS_TITLE_NOT_SELECTED = 6002,
    IDS_TITLE_NOT_GIVEN = 6003,
    IDS_TITLE_HAS_SEPARATOR = 6004,
};
