#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// What the game asks about the device and the application. Plain values: the app fills them at start-up,
// tests set them as they need.
struct Device {
    static constexpr int NEVER_SLEEP = -1;

    int systemMemoryMB = 2048;
    int graphicsMemoryMB = 512;
    std::string language = "English";    // the system language's English name
    std::string platform = "android";    // "android", "ios" or "editor"
    std::string deviceModel = "Marrowby Headless";
    std::string deviceType = "Handheld";
    std::string appVersion = "1.0";
    std::string packageId = "com.marrowby.client";
    std::string dataPath;                 // persistent data folder; empty = nothing kept on disk
    std::string streamingAssetsPath = "content/streaming";
    char pathSeparator = '/';
    int screenWidth = 1280;
    int screenHeight = 720;
    float dpi = 320;
    int resolutionWidth = 1280;
    int resolutionHeight = 720;
    bool fullScreen = true;
    int sleepTimeout = 0;
    bool isEditor = false;
    bool isPlaying = true;
    std::string lastOpenedUrl;            // headless: opening a URL records it

    // The screen follows the resolution, as on a phone.
    void setResolution(int width, int height, bool full) {
        resolutionWidth = screenWidth = width;
        resolutionHeight = screenHeight = height;
        fullScreen = full;
    }
    void openUrl(std::string_view url) { lastOpenedUrl = std::string(url); }
};

// Seconds since 1970 (UTC), with fractions.
double utcNowSeconds();

} // namespace engine
