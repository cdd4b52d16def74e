#pragma once
namespace bc {
// Registers the engine's own component types (presentation, UI, control rigs) with the
// component registry. Physics and navigation register theirs in their own folders.
void registerEngineComponents();
}  // namespace bc
