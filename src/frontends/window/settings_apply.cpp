/*
 * Puts together the settings for a run and pushes them to the window, sound, controls, UI, view
 * and renderer. With sound, takeStoredVolumes() has to come before runSettings(), which reads the
 * volumes from the mix.
 */
#include "frontends/window/settings_apply.h"

#include "engine/audio/volume_settings.h"

namespace bc {

std::vector<std::string> takeStoredVolumes(OpenAlAudio* sound, const SettingsStore& store) {
    std::vector<std::string> warnings;
    if (sound) sound->setMix(audio::readStoredMix(store, warnings));
    return warnings;
}

WindowSettings runSettings(const WindowOptions& o, const SettingsStore& store, const OpenAlAudio* sound,
                           std::vector<std::string>& warnings) {
    WindowSettings s = loadWindowSettings(store, warnings);
    if (sound) takeVolumes(sound->mix(), s);
    // Only options marked as given replace the stored ones, so an option's default does not
    // override the player's choice.
    if (o.given.fullscreen) s.fullscreen = o.fullscreen;
    if (o.given.vsync) s.vsync = o.vsync;
    if (o.given.maxFps) s.frameCap = o.maxFps;
    if (o.given.touchControls) s.touchControls = o.touchControls;
    if (o.given.resolutionScale) s.resolutionScale = o.resolutionScale;
    if (o.quality) {
        s.quality = *o.quality;
        s.qualityChosen = true;
    }
    return s;
}

void applyWindowSettings(const WindowSettings& s, const SettingsTargets& t) {
    if (t.sound) t.sound->setMix(mixOf(s, t.sound->mix()));
    t.window.setFullscreen(s.fullscreen);
    // `frames` exists only once SdlWindow::open() has succeeded.
    t.window.frames->setSwapInterval(s.vsync ? 1 : 0);
    t.controls.touch = s.touchControls;
    // Percentages become factors: 150 gives 1.5.
    t.ui.setTextScale(s.textSize / 100.0f);
    t.view.sceneScale = s.resolutionScale / 100.0f;
    t.renderer.setQuality(s.quality);
}

}  // namespace bc
