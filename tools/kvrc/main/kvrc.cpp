// kvrc: compiles a resource script into a C++ source file of constant tables.
//
//   kvrc [-I dir]... [-m module] [-s symbol] [-d depfile] -o output.cpp script.rc
//
// Faults are reported as "file:line: error: message" and leave no output file.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/kvrc/rccompiler.h"
#include "tools/kvrc/rctoken.h"

namespace {

int usage() {
    std::cerr
        << "usage: kvrc [-I dir]... [-m module] [-s symbol] [-d depfile] -o output.cpp script.rc\n";
    return 2;
}

// The stream is checked after close, so a failed open, write or final flush all answer false.
bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return out.good();
}

} // namespace

int main(int argc, char** argv) {
    kvrc::CompileOptions options;
    std::string output, depfile, script;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value. When the option is last, it answers
        // false, the later branches do not match, and the chain reaches usage.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "-I" && value(v)) {
            options.includeDirs.emplace_back(v);
        } else if (arg.rfind("-I", 0) == 0 && arg.size() > 2) {
            options.includeDirs.emplace_back(arg.substr(2));
        } else if (arg == "-m" && value(v)) {
            char* end = nullptr;
            // Base 0 accepts decimal, "0x" hex and leading-zero octal, so "0x10" gives 16.
            // Trailing text such as "12ab" leaves end on 'a' and goes to usage.
            options.module = std::strtoul(v.c_str(), &end, 0);
            if (end == v.c_str() || *end != '\0') return usage();
        } else if (arg == "-s" && value(v)) {
            options.symbol = v;
        } else if (arg == "-d" && value(v)) {
            depfile = v;
        } else if (arg == "-o" && value(v)) {
            output = v;
        } else if (!arg.empty() && arg[0] != '-' && script.empty()) {
            script = arg;
        } else {
            return usage();
        }
    }
    if (output.empty() || script.empty()) return usage();

    try {
        kvrc::CompileResult result = kvrc::compileFile(script, options);
        if (!writeFile(output, result.source)) {
            std::cerr << "kvrc: cannot write " << output << "\n";
            // A failed write removes the output so that no partial table file remains, and exits
            // with 1. Usage faults give 2.
            std::remove(output.c_str());
            return 1;
        }
        // The depfile is written only after the output succeeded, and a depfile failure leaves the
        // output in place.
        if (!depfile.empty() &&
            !writeFile(depfile, kvrc::dependencyFile(output, result.dependencies))) {
            std::cerr << "kvrc: cannot write " << depfile << "\n";
            return 1;
        }
    } catch (const kvrc::RcError& e) {
        std::cerr << e.file() << ":" << e.line() << ": error: " << e.message() << "\n";
        std::remove(output.c_str());
        return 1;
    } catch (const std::exception& e) {
        // A fault without file and line is reported against the script name.
        std::cerr << script << ": error: " << e.what() << "\n";
        std::remove(output.c_str());
        return 1;
    }
    return 0;
}
