#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include "app/register_all.h"
#include "engine/core/engine_parts.h"
#include "platform/reflect.h"

namespace bc::fuzz {

namespace {
// Everything this process writes, under one folder that goes when the process exits normally;
// after a crash it stays for a look.
const std::filesystem::path& processDir() {
    static const std::filesystem::path dir = [] {
        // scripts/fuzz gives every run a folder of its own and removes it afterwards, since the
        // workers of a fork run end without running this process's exit handlers.
        const char* given = std::getenv("BC_FUZZ_SCRATCH");
        const std::filesystem::path base = given && *given ? std::filesystem::path(given)
                                           : std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        auto d = base / ("bc-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(processDir(), ec);
        });
        return d;
    }();
    return dir;
}
}  // namespace

std::string writeScratch(const char* stem, const std::uint8_t* data, std::size_t size) {
    const std::string path = (processDir() / (std::string(stem) + ".json")).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();  // nothing to fuzz without a scratch file
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

std::filesystem::path scratchDir(const std::string& name) {
    const auto dir = processDir() / name;
    std::filesystem::create_directories(dir);
    return dir;
}

namespace {

// The game's templates, and some that contain themselves, in this process's own assets folder:
// the names a scene gives resolve there and nowhere else.
const std::string& assetsDir() {
    static const std::string dir = [] {
        namespace fs = std::filesystem;
        const fs::path templates = scratchDir("assets") / "templates";
        fs::create_directories(templates);
        for (auto& e : fs::directory_iterator(fs::path(BC_ASSET_DIR) / "templates"))
            fs::copy_file(e.path(), templates / e.path().filename(), fs::copy_options::overwrite_existing);
        std::ofstream(templates / "Loop.json") << R"({"name": "Loop", "children": [{"name": "Again", "template": "Loop"}]})";
        std::ofstream(templates / "Ping.json") << R"({"name": "Ping", "template": "Pong"})";
        std::ofstream(templates / "Pong.json") << R"({"name": "Pong", "template": "Ping"})";
        return templates.parent_path().string();
    }();
    return dir;
}

}  // namespace

std::unique_ptr<HeadlessGame> makeEngine() {
    auto game = std::make_unique<HeadlessGame>(gameEntry(), StartOptions{"", true});
    game->engine().parts().assetDir = assetsDir();
    return game;
}

void emptyDir(const std::filesystem::path& dir) {
    for (auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
}

namespace {
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') { out += '\\'; out += static_cast<char>(c); }
        else if (c < 0x20 || c >= 0x7f) { char b[5]; std::snprintf(b, sizeof b, "\\x%02X", c); out += b; }
        else out += static_cast<char>(c);
    }
    return out + "\"";
}
}  // namespace

void writeDictionaryIfAsked(std::initializer_list<const char*> keywords) {
    const char* path = std::getenv("BC_FUZZ_DICT");
    if (!path || !*path) return;
    registerAllComponents();
    std::set<std::string> words(keywords.begin(), keywords.end());
    for (auto& [name, type] : ComponentRegistry::instance().types()) {
        words.insert("\"" + name + "\"");
        for (auto& f : type.fields) words.insert("\"" + f.name + "\"");
        for (auto& o : type.ops) words.insert("\"" + o.name + "\"");
    }
    std::ofstream out(path);
    for (auto& w : words) out << quoted(w) << "\n";
}

}  // namespace bc::fuzz
