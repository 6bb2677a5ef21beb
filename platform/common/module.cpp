// The program's module as it registered it, with stand-ins for what it left out.
#include "common/module.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

struct Registered {
    std::mutex lock;
    ProgramModule given;
    ProgramModule complete;
    std::wstring wideName;
    bool ready = false;
};

// Built on first use, so that a registration made while the program's libraries are loaded finds
// it whatever their order.
Registered& registered() {
    static Registered r;
    return r;
}

// The executable's file name, as the C library took it from argv[0].
const char* executableName() {
    const char* name = program_invocation_short_name;
    return name != nullptr && *name != '\0' ? name : "program";
}

void complete(Registered& r) {
    ProgramModule m = r.given;
    if (m.commandName == nullptr) m.commandName = executableName();
    if (m.name == nullptr) {
        // Only the command's ASCII name is widened here; a program with another name gives it.
        r.wideName.clear();
        for (const char* c = m.commandName; *c != '\0'; ++c) r.wideName.push_back(static_cast<unsigned char>(*c));
        m.name = r.wideName.c_str();
    }
    if (m.appId == nullptr) m.appId = m.commandName;
    if (m.dataFolder == nullptr) m.dataFolder = m.commandName;
    if (m.sourceDataFolder == nullptr) m.sourceDataFolder = "";
    r.complete = m;
    r.ready = true;
}

}  // namespace

void registerProgram(const ProgramModule& module) {
    Registered& r = registered();
    std::lock_guard<std::mutex> hold(r.lock);
    r.given = module;
    complete(r);
}

const ProgramModule& program() {
    Registered& r = registered();
    std::lock_guard<std::mutex> hold(r.lock);
    if (!r.ready) complete(r);
    return r.complete;
}

std::string programVariable(const char* suffix) {
    std::string name;
    for (const char* c = program().commandName; *c != '\0'; ++c) {
        const char ch = *c;
        if (ch >= 'a' && ch <= 'z')
            name.push_back(static_cast<char>(ch - 'a' + 'A'));
        else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
            name.push_back(ch);
        else
            name.push_back('_');
    }
    return name + "_" + suffix;
}

}  // namespace platform
