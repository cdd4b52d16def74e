#pragma once
// What the fuzz targets share: a headless engine like the runner's, a scratch file per
// process, and a libFuzzer dictionary of the registry's names.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "frontends/headless/headless_game.h"

namespace bc::fuzz {

// The runner's headless engine with settings in memory, so nothing touches the user's files, and
// templates from this process's own assets folder: the game's, plus Loop, Ping and Pong, which
// contain themselves.
std::unique_ptr<HeadlessGame> makeEngine();

// Scratch space is a folder of this process's own, on /dev/shm when there is one (the settings
// store syncs every write, which a disk would make the whole run's cost), removed at exit.
// A file there holding `size` bytes of `data`.
// The loaders take paths, and messages name them, as they would a player's file.
std::string writeScratch(const char* stem, const std::uint8_t* data, std::size_t size);

// A folder there for `name`.
std::filesystem::path scratchDir(const std::string& name);
// Removes everything inside `dir`, keeping the folder.
void emptyDir(const std::filesystem::path& dir);

// When $BC_FUZZ_DICT names a file, writes every component type, field and operation name there
// as libFuzzer dictionary entries, with the given JSON keywords, so that mutations reach the
// readers behind the names. Called from LLVMFuzzerInitialize.
void writeDictionaryIfAsked(std::initializer_list<const char*> keywords);

}  // namespace bc::fuzz
