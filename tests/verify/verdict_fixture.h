// The main dialog on the null view with a file to analyse beside it, as the verdict's tests use it:
// a pass over a path, the marks of the rows and the verdict line as a person sees them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "files.h"
#include "resources/resource.h"
#include "state/globals.h"
#include "support.h"
#include "testing.h"

namespace qtest {

// The name of the file each test analyses ("abc"), beside the lists it writes.
inline const std::string kVerdictFileName = "data file.txt";

class VerdictTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog = createMainDialog();
        ASSERT_NE(dialog, nullptr);
        match = LoadIconW(g_instance, MAKEINTRESOURCEW(IDI_MARK_MATCH));
        differ = LoadIconW(g_instance, MAKEINTRESOURCEW(IDI_MARK_DIFFER));
        sealed = LoadIconW(g_instance, MAKEINTRESOURCEW(IDI_MARK_SEALED));
        file = dir.write(kVerdictFileName, "abc");
    }

    // A pass over the path as Select makes it, and the verdict once every worker has answered.
    void analyse(const std::string& path) {
        platform::testing::scriptFileChoice(wide(path));
        RunAnalysisPass(dialog);
        settleVerification();
    }

    // Every compared row's mark in the table's order (CRC-32, MD5, SHA-1, SHA-256, SHA-384,
    // SHA-512): '-' hidden, 'v' the tick, 's' the tick with the seal, 'x' the cross.
    std::string marks() const {
        std::string shown;
        for (const DATA_ANALYSER& row : g_dataAnalysers) {
            if (row.kind == ANALYSER_ENTROPY) continue;
            HWND mark = GetDlgItem(dialog, row.field + IDC_MARK_OFFSET);
            const HICON image = reinterpret_cast<HICON>(SendMessageW(mark, STM_GETIMAGE, IMAGE_ICON, 0));
            if (!IsWindowVisible(mark)) shown += '-';
            else if (image == match) shown += 'v';
            else if (image == sealed) shown += 's';
            else if (image == differ) shown += 'x';
            else shown += '?';
        }
        return shown;
    }

    std::wstring line() const { return itemText(dialog, IDC_VERDICT); }

    TempDir dir;
    std::string file;
    HWND dialog = nullptr;
    HICON match = nullptr;
    HICON differ = nullptr;
    HICON sealed = nullptr;
};

}  // namespace qtest
