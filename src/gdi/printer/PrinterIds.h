// The printer's strings: why a print job did not reach the printer (shown after the framework's
// "could not start printing"). The texts are in the string table under res/data.
#pragma once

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
