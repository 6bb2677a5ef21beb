// Everything one more row of the table of analysers needs, row by row: its controls in the main
// dialog, its label, its mark, its report label, its name in the help, its tags and length for
// the verification, what the e2e tests know of the rows (their list of marks, the report they
// expect, the controls and results they read) and the descriptions that list the digests. A row added to the table and forgotten in
// any of these places fails here with the place named.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "resources/resource.h"
#include "support.h"
#include "verify/expect/sums.h"

namespace {

std::string sourceFile(const char* path) {
    std::ifstream in(std::string(QUINTARROW_SOURCE_DIR) + "/" + path);
    EXPECT_TRUE(in.good()) << path;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string narrow(const WCHAR* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) out += static_cast<char>(*text);
    return out;
}

// The numbers that resource.h gives its names.
std::map<std::string, int> resourceIds() {
    std::map<std::string, int> ids;
    const std::string header = sourceFile("resources/resource.h");
    const std::regex define(R"(#define\s+(ID\w+)\s+(\d+))");
    for (auto it = std::sregex_iterator(header.begin(), header.end(), define); it != std::sregex_iterator(); ++it)
        ids[(*it)[1]] = std::stoi((*it)[2]);
    return ids;
}

// The main dialog's template, from its DIALOGEX line to its END.
std::string mainDialogTemplate() {
    const std::string rc = sourceFile("resources/quintarrow.rc");
    const size_t start = rc.find("IDD_MAIN DIALOGEX");
    EXPECT_NE(start, std::string::npos);
    const size_t end = rc.find("\nEND", start);
    return rc.substr(start, end - start);
}

bool isVerified(const DATA_ANALYSER& row) { return row.kind != ANALYSER_ENTROPY; }

TEST(AnalyserTable, EachRowHasItsControlsLabelAndMarkInTheMainDialog) {
    const std::map<std::string, int> ids = resourceIds();
    const std::string dialogText = mainDialogTemplate();
    HWND dialog = qtest::createMainDialog();
    ASSERT_NE(dialog, nullptr);
    std::set<int> fields;
    for (const DATA_ANALYSER& row : g_dataAnalysers) {
        const std::string name = narrow(row.name);
        EXPECT_TRUE(fields.insert(row.field).second) << name << ": a second row fills its field";
        EXPECT_NE(GetDlgItem(dialog, row.field), nullptr) << name << ": no field control in the main dialog";
        // The label beside the field is its report label without the line feed and the blank.
        std::string label = std::string(row.reportLabel).substr(1);
        label = label.substr(0, label.size() - 1);
        EXPECT_NE(dialogText.find("\"" + label), std::string::npos) << name << ": no label " << label;
        if (isVerified(row)) {
            EXPECT_NE(GetDlgItem(dialog, row.field + IDC_MARK_OFFSET), nullptr)
                << name << ": no mark control (field + IDC_MARK_OFFSET)";
        }
    }
    // Every IDC_MARK_ name is some verified row's.
    for (const auto& [id, number] : ids) {
        if (id.rfind("IDC_MARK_", 0) != 0 || id == "IDC_MARK_OFFSET") continue;
        bool owned = false;
        for (const DATA_ANALYSER& row : g_dataAnalysers) owned |= isVerified(row) && row.field + IDC_MARK_OFFSET == number;
        EXPECT_TRUE(owned) << id << " is no row's mark";
    }
    DestroyWindow(dialog);
}

TEST(AnalyserTable, EachRowHasAReportLabelAndAHelpName) {
    std::set<std::string> labels;
    for (const DATA_ANALYSER& row : g_dataAnalysers) {
        const std::string label = row.reportLabel;
        ASSERT_GE(label.size(), 4u) << narrow(row.name);
        EXPECT_EQ(label.front(), '\n') << narrow(row.name);
        EXPECT_EQ(label.substr(label.size() - 2), ": ") << narrow(row.name);
        EXPECT_TRUE(labels.insert(label).second) << narrow(row.name) << ": a second row has its report label";
        EXPECT_FALSE(narrow(row.helpName).empty()) << narrow(row.name);
        EXPECT_FALSE(narrow(row.name).empty());
    }
}

// What each row computes with: a CryptoAPI digest names its algorithm and has no functions of
// its own; every other row has its begin, step and finish (and no algorithm).
TEST(AnalyserTable, EachRowComputesWithCryptoApiOrWithItsOwnFunctions) {
    for (const DATA_ANALYSER& row : g_dataAnalysers) {
        const bool own = row.begin != nullptr && row.step != nullptr && row.finish != nullptr;
        const bool none = row.begin == nullptr && row.step == nullptr && row.finish == nullptr;
        if (row.kind == ANALYSER_DIGEST && row.algorithm != 0)
            EXPECT_TRUE(none) << narrow(row.name);
        else
            EXPECT_TRUE(own && row.algorithm == 0) << narrow(row.name);
    }
}

// What the verification reads of each row: its kind's comparison, its tags (each naming it and
// nothing else) and its length.
TEST(AnalyserTable, EachVerifiedRowIsAVerifyRowWithItsTagsAndLength) {
    int count = 0;
    const VERIFY_ROW* rows = GetVerifyRows(&count);
    int verified = 0;
    std::set<std::string> tags;
    for (const DATA_ANALYSER& row : g_dataAnalysers) {
        const std::string name = narrow(row.name);
        if (!isVerified(row)) {
            EXPECT_EQ(row.tags[0], nullptr) << name;
            continue;
        }
        ASSERT_LT(verified, count) << name << ": no verify row";
        const VERIFY_ROW& verify = rows[verified++];
        EXPECT_EQ(verify.field, row.field) << name;
        EXPECT_EQ(verify.compare, row.kind == ANALYSER_CRC ? VERIFY_AS_NUMBER : VERIFY_AS_BYTES) << name;
        EXPECT_EQ(verify.valueBytes, row.valueBytes) << name;
        EXPECT_LE(row.valueBytes, static_cast<DWORD>(VERIFY_DIGEST_MAX)) << name;
        if (row.kind == ANALYSER_DIGEST) {
            EXPECT_EQ(row.textLength, 2 * row.valueBytes) << name;
        }
        ASSERT_NE(row.tags[0], nullptr) << name << ": no tag";
        for (const char* tag : row.tags) {
            if (tag == nullptr) break;
            std::string upper = tag;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_TRUE(tags.insert(upper).second) << tag << " names two rows";
            EXPECT_EQ(FindVdigestByTag(tag, std::strlen(tag)), nullptr) << tag << " also names a verification-only digest";
            EXPECT_EQ(VerifyRowOfId(FindVerifyIdByTag(tag, std::strlen(tag))), &verify) << tag;
        }
    }
    EXPECT_EQ(verified, count);
    ASSERT_NE(FindNumberRow(), nullptr);
    EXPECT_EQ(FindNumberRow()->compare, VERIFY_AS_NUMBER);
}

// The e2e tests read the marks top to bottom by their names: the list is the verified rows'
// marks, in the order the window shows them.
TEST(AnalyserTable, TheEndToEndMarksListIsTheVerifiedRowsMarks) {
    const std::map<std::string, int> ids = resourceIds();
    const std::string script = sourceFile("tests/e2e/table.sh");
    const std::regex loop(R"(for m in ((?:IDC_MARK_\w+ ?)+); do)");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(script, found, loop)) << "no marks list in tests/e2e/table.sh";
    std::set<int> listed;
    std::istringstream names(found[1].str());
    for (std::string name; names >> name;) {
        ASSERT_EQ(ids.count(name), 1u) << name;
        listed.insert(ids.at(name));
    }
    std::set<int> marks;
    for (const DATA_ANALYSER& row : g_dataAnalysers)
        if (isVerified(row)) marks.insert(row.field + IDC_MARK_OFFSET);
    EXPECT_EQ(listed, marks);
}

// A row's label as the dialog and the report give it, without the line feed, ": " or ":".
std::string rowLabel(const DATA_ANALYSER& row) {
    std::string label = std::string(row.reportLabel).substr(1);
    return label.substr(0, label.size() - 2);
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What the end-to-end scripts know of the rows, each where it is written down: the report they
// expect (expect.py's labels and digests), the controls a screen reader reads (access.sh), the
// results they read back (desktop.sh) and the band of result fields they compare (busy.sh).
TEST(AnalyserTable, TheEndToEndScriptsKnowEveryRow) {
    const std::map<std::string, int> ids = resourceIds();

    const std::string expect = sourceFile("tests/e2e/expect.py");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(expect, found, std::regex(R"(LABELS = \[([^\]]*)\])"))) << "tests/e2e/expect.py";
    std::vector<std::string> labels;
    const std::string labelList = found[1].str();
    const std::regex quoted("\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(labelList.begin(), labelList.end(), quoted); it != std::sregex_iterator(); ++it)
        labels.push_back((*it)[1]);
    std::vector<std::string> wantLabels = {"File Name", "File Size", "File Ext"};
    std::vector<std::string> wantDigests;
    for (const DATA_ANALYSER& row : g_dataAnalysers) {
        wantLabels.push_back(rowLabel(row));
        if (row.kind == ANALYSER_DIGEST) wantDigests.push_back(lower(row.tags[0]));
    }
    EXPECT_EQ(labels, wantLabels) << "tests/e2e/expect.py: LABELS are the report's labels in the table's order";
    ASSERT_TRUE(std::regex_search(expect, found, std::regex(R"(digests = \[([^\]]*)\])"))) << "tests/e2e/expect.py";
    std::vector<std::string> digests;
    const std::string digestList = found[1].str();
    const std::regex call(R"(hashlib\.(\w+)\(\))");
    for (auto it = std::sregex_iterator(digestList.begin(), digestList.end(), call); it != std::sregex_iterator(); ++it)
        digests.push_back((*it)[1]);
    EXPECT_EQ(digests, wantDigests) << "tests/e2e/expect.py: the digests are the digest rows' in the table's order";

    const std::string access = sourceFile("tests/e2e/access.sh");
    for (const DATA_ANALYSER& row : g_dataAnalysers) {
        const std::string label = rowLabel(row);
        EXPECT_NE(access.find("\nlabel " + label + ":\ntext " + label + "\n"), std::string::npos)
            << "tests/e2e/access.sh: the main window's order lacks " << label << "'s label and field";
    }

    const std::string desktop = sourceFile("tests/e2e/desktop.sh");
    ASSERT_TRUE(std::regex_search(desktop, found, std::regex(R"(declare -A at=\(([^)]*)\))"))) << "tests/e2e/desktop.sh";
    std::map<int, std::string> keyOfField;
    const std::string at = found[1].str();
    const std::regex entry(R"(\[(\w+)\]=(IDC_\w+))");
    for (auto it = std::sregex_iterator(at.begin(), at.end(), entry); it != std::sregex_iterator(); ++it)
        if (ids.count((*it)[2])) keyOfField[ids.at((*it)[2])] = (*it)[1];
    ASSERT_TRUE(std::regex_search(desktop, found, std::regex(R"(results_match\(\) \{\s+local name\s+for name in ([\w ]+); do)")))
        << "tests/e2e/desktop.sh: no loop over the results";
    const std::string compared = " " + found[1].str() + " ";
    for (const DATA_ANALYSER& row : g_dataAnalysers) {
        const auto key = keyOfField.find(row.field);
        EXPECT_TRUE(key != keyOfField.end() && compared.find(" " + key->second + " ") != std::string::npos)
            << "tests/e2e/desktop.sh: " << narrow(row.name) << "'s field is not read back";
    }

    // The band runs from the size field down to the lowest row's field.
    const std::string busy = sourceFile("tests/e2e/busy.sh");
    ASSERT_TRUE(std::regex_search(busy, found, std::regex(R"(crop_of "\$win" IDC_SIZE (IDC_\w+)\))"))) << "tests/e2e/busy.sh";
    ASSERT_EQ(ids.count(found[1]), 1u) << found[1];
    HWND dialog = qtest::createMainDialog();
    ASSERT_NE(dialog, nullptr);
    int lowest = 0;
    LONG lowestTop = -1;
    for (const DATA_ANALYSER& row : g_dataAnalysers) {
        RECT rect;
        if (GetWindowRect(GetDlgItem(dialog, row.field), &rect) && rect.top > lowestTop) {
            lowestTop = rect.top;
            lowest = row.field;
        }
    }
    DestroyWindow(dialog);
    EXPECT_EQ(ids.at(found[1]), lowest) << "tests/e2e/busy.sh: the results band ends at " << found[1]
                                         << ", not at the lowest row's field";
}

// The descriptions of the program (the README, the manual page, the Windows README, the package's
// and the software centre's) say which digests the window shows: every digest row's.
TEST(AnalyserTable, TheDescriptionsNameEveryShownDigest) {
    for (const char* path : {"README.md", "data/quintarrow.1", "data/windows/README.txt", "CMakeLists.txt",
                             "data/io.github.quintarrow.Quintarrow.metainfo.xml"}) {
        const std::string text = std::regex_replace(sourceFile(path), std::regex(R"(\s+)"), " ");
        std::smatch found;
        ASSERT_TRUE(std::regex_search(text, found, std::regex("byte entropy and its ([^.]*) digests"))) << path;
        const std::string named = found[1].str();
        for (const DATA_ANALYSER& row : g_dataAnalysers) {
            if (row.kind != ANALYSER_DIGEST) continue;
            EXPECT_TRUE(std::regex_search(named, std::regex("(^|, | and )" + narrow(row.name) + "(,| and |$)")))
                << path << ": \"" << named << "\" does not name " << narrow(row.name);
        }
    }
}

}  // namespace
