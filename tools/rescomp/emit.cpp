// The resource compiler's back end: writes the script's model as C++ tables that define res::kModule.
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "rescomp.h"

namespace rescomp {
namespace {

// A wide literal that any compiler reads the same way: printable ASCII as it is, everything else as a
// hexadecimal escape, ending the literal after each escape so that a following digit stays a digit.
std::string wideLiteral(const std::wstring& s) {
    std::string out = "L\"";
    for (wchar_t c : s) {
        const auto u = static_cast<uint32_t>(c);
        if (u >= 0x20 && u < 0x7F) {
            if (c == L'"' || c == L'\\') out.push_back('\\');
            // Keep "??" sequences from reading as trigraphs in older dialects.
            if (c == L'?' && !out.empty() && out.back() == '?') out += "\" L\"";
            out.push_back(static_cast<char>(u));
        } else {
            char buf[24];
            std::snprintf(buf, sizeof buf, "\\x%X\" L\"", u);
            out += buf;
        }
    }
    out += "\"";
    return out;
}

std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08Xu", v);
    return buf;
}

class Emitter {
public:
    explicit Emitter(const Script& s) : s_(s) {}

    std::string run(const std::string& sourceName) {
        o_ << "// Compiled from " << sourceName << " by rescomp; rebuilt with the script, do not edit.\n"
           << "#include \"resdata.h\"\n\n"
           << "namespace res {\nnamespace {\n\n";
        files();
        dialogs();
        menus();
        accelerators();
        strings();
        blobs();
        version();
        o_ << "}  // namespace\n\n";
        module();
        o_ << "\n}  // namespace res\n";
        return o_.str();
    }

private:
    // Each file is written once even when several resources name it (the two icon groups).
    void files() {
        auto emitFile = [&](const FileDef& f) {
            if (fileArrays_.count(f.path)) return;
            const std::string name = "kFile" + std::to_string(fileArrays_.size());
            fileArrays_[f.path] = name;
            o_ << "// " << std::filesystem::path(f.path).filename().string() << "\n";
            o_ << "const unsigned char " << name << "[" << f.bytes.size() << "] = {";
            for (size_t i = 0; i < f.bytes.size(); ++i) {
                if (i % 16 == 0) o_ << "\n    ";
                char buf[8];
                std::snprintf(buf, sizeof buf, "0x%02X,", f.bytes[i]);
                o_ << buf;
            }
            o_ << "\n};\n\n";
        };
        for (const FileDef& f : s_.iconGroups) emitFile(f);
        for (const FileDef& f : s_.bitmaps) emitFile(f);
        if (s_.manifest) emitFile(*s_.manifest);
    }

    void dialogs() {
        for (const DialogDef& d : s_.dialogs) {
            if (d.controls.empty()) continue;
            o_ << "const Control kDialog" << d.id << "Controls[] = {\n";
            for (const ControlDef& c : d.controls) {
                o_ << "    {" << wideLiteral(c.className) << ", " << wideLiteral(c.text) << ", " << c.ordinal << ", "
                   << c.id << ", " << hex(c.style) << ", " << hex(c.exStyle) << ", " << c.x << ", " << c.y << ", "
                   << c.cx << ", " << c.cy << "},\n";
            }
            o_ << "};\n\n";
        }
        if (s_.dialogs.empty()) return;
        o_ << "const Dialog kDialogs[] = {\n";
        for (const DialogDef& d : s_.dialogs) {
            o_ << "    {" << d.id << ", " << hex(d.style) << ", " << hex(d.exStyle) << ", " << d.x << ", " << d.y << ", "
               << d.cx << ", " << d.cy << ", " << wideLiteral(d.caption) << ", " << wideLiteral(d.fontName) << ", "
               << d.pointSize << ", " << d.weight << ", " << d.italic << ", " << d.charset << ", ";
            if (d.controls.empty()) o_ << "nullptr, 0},\n";
            else o_ << "kDialog" << d.id << "Controls, " << d.controls.size() << "},\n";
        }
        o_ << "};\n\n";
    }

    void menus() {
        for (const MenuDef& m : s_.menus) {
            o_ << "const MenuItem kMenu" << m.id << "Items[] = {\n";
            for (const MenuItemDef& it : m.items)
                o_ << "    {" << wideLiteral(it.text) << ", " << it.id << ", " << it.depth << ", " << (it.popup ? 1 : 0)
                   << "},\n";
            o_ << "};\n\n";
        }
        if (s_.menus.empty()) return;
        o_ << "const Menu kMenus[] = {\n";
        for (const MenuDef& m : s_.menus) o_ << "    {" << m.id << ", kMenu" << m.id << "Items, " << m.items.size() << "},\n";
        o_ << "};\n\n";
    }

    void accelerators() {
        for (const AccelTableDef& t : s_.accelerators) {
            o_ << "const ACCEL kAccel" << t.id << "Entries[] = {\n";
            for (const AccelDef& a : t.entries) o_ << "    {" << a.flags << ", " << a.key << ", " << a.cmd << "},\n";
            o_ << "};\n\n";
        }
        if (s_.accelerators.empty()) return;
        o_ << "const AccelTable kAccelerators[] = {\n";
        for (const AccelTableDef& t : s_.accelerators)
            o_ << "    {" << t.id << ", kAccel" << t.id << "Entries, " << t.entries.size() << "},\n";
        o_ << "};\n\n";
    }

    void strings() {
        if (s_.strings.empty()) return;
        o_ << "const String kStrings[] = {\n";
        for (const StringDef& s : s_.strings) o_ << "    {" << s.id << ", " << wideLiteral(s.text) << "},\n";
        o_ << "};\n\n";
    }

    void blobList(const char* name, const std::vector<FileDef>& list) {
        if (list.empty()) return;
        o_ << "const Blob " << name << "[] = {\n";
        for (const FileDef& f : list) {
            const std::string& array = fileArrays_.at(f.path);
            o_ << "    {" << f.id << ", " << array << ", sizeof " << array << "},\n";
        }
        o_ << "};\n\n";
    }

    void blobs() {
        blobList("kIconGroups", s_.iconGroups);
        blobList("kBitmaps", s_.bitmaps);
        if (s_.manifest) {
            const std::string& array = fileArrays_.at(s_.manifest->path);
            o_ << "const Blob kManifest = {" << s_.manifest->id << ", " << array << ", sizeof " << array << "};\n\n";
        }
    }

    void version() {
        if (!s_.version) return;
        const VersionDef& v = *s_.version;
        if (!v.strings.empty()) {
            o_ << "const VersionString kVersionStrings[] = {\n";
            for (const auto& kv : v.strings) o_ << "    {" << wideLiteral(kv.first) << ", " << wideLiteral(kv.second) << "},\n";
            o_ << "};\n\n";
        }
        auto four = [](const std::array<unsigned, 4>& n) {
            return "{" + std::to_string(n[0]) + ", " + std::to_string(n[1]) + ", " + std::to_string(n[2]) + ", " +
                   std::to_string(n[3]) + "}";
        };
        o_ << "const VersionInfo kVersion = {\n"
           << "    " << four(v.fileVersion) << ",\n"
           << "    " << four(v.productVersion) << ",\n"
           << "    " << hex(v.fileFlagsMask) << ", " << hex(v.fileFlags) << ", " << hex(v.fileOS) << ", " << hex(v.fileType)
           << ", " << hex(v.fileSubtype) << ",\n"
           << "    " << wideLiteral(v.blockName) << ",\n"
           << "    " << (v.strings.empty() ? "nullptr" : "kVersionStrings") << ", " << v.strings.size() << ",\n"
           << "    " << v.translationLanguage << ", " << v.translationCodePage << ",\n"
           << "};\n\n";
    }

    void module() {
        auto list = [&](bool present, const char* name, size_t count) {
            o_ << "    " << (present ? name : "nullptr") << ", " << count << ",\n";
        };
        o_ << "extern const Module kModule;\n"
           << "const Module kModule = {\n"
           << "    " << s_.language << ",\n";
        list(!s_.dialogs.empty(), "kDialogs", s_.dialogs.size());
        list(!s_.menus.empty(), "kMenus", s_.menus.size());
        list(!s_.accelerators.empty(), "kAccelerators", s_.accelerators.size());
        list(!s_.strings.empty(), "kStrings", s_.strings.size());
        list(!s_.iconGroups.empty(), "kIconGroups", s_.iconGroups.size());
        list(!s_.bitmaps.empty(), "kBitmaps", s_.bitmaps.size());
        o_ << "    " << (s_.manifest ? "&kManifest" : "nullptr") << ",\n"
           << "    " << (s_.version ? "&kVersion" : "nullptr") << ",\n"
           << "};\n";
    }

    const Script& s_;
    std::ostringstream o_;
    std::map<std::string, std::string> fileArrays_;
};

}  // namespace

std::string emitCpp(const Script& script, const std::string& sourceName) { return Emitter(script).run(sourceName); }

}  // namespace rescomp
