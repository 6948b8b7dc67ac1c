/*
 * Builds the entries, preselection and explanatory note for the camera and sound device lists.
 * Camera options map one to one onto camera indices. A sound list starts with a default entry, so
 * device i appears as option i + 1.
 */
#include "media/devices/AVDeviceChoice.h"

#include "media/devices/TestPatternCamera.h"

#include <algorithm>

namespace vlk {

TDeviceChoice CameraChoice(const std::vector<TCameraInfo>& cameras, int savedIndex)
{
    TDeviceChoice choice;
    if (cameras.empty()) {
        // With no cameras, options stay empty and selected keeps -1.
        choice.note = "没有找到摄像头";
        return choice;
    }
    for (const TCameraInfo& camera : cameras)
        choice.options.push_back({camera.path == kTestPatternPath ? "测试图像（不是摄像头）" : camera.name, {}});
    const int count = static_cast<int>(cameras.size());
    // A saved index outside the list, including -1, falls back to the first camera.
    choice.selected = savedIndex >= 0 && savedIndex < count ? savedIndex : 0;
    // The test-pattern note wins over the gone note. Example: saved index 3 with two cameras
    // selects 0, and the note names the 4th camera.
    if (cameras.front().path == kTestPatternPath)
        choice.note = "没有可用的摄像头：上麦时视频里显示这幅移动的测试图像。";
    else if (savedIndex != choice.selected)
        choice.note = "上次选择的第 " + std::to_string(savedIndex + 1) + " 个摄像头已不在，改选第一个。";
    return choice;
}

TDeviceChoice AudioChoice(TAudioDirection direction, const std::vector<TAudioDeviceInfo>& devices,
                          const std::string& savedName)
{
    const std::string kind = direction == TAudioDirection::Capture ? "麦克风" : "扬声器";
    TDeviceChoice choice;
    if (devices.empty()) {
        choice.note = "没有声卡：找不到" + kind + "。";
        return choice;
    }
    const auto byDefault = std::find_if(devices.begin(), devices.end(), [](const auto& d) { return d.isDefault; });
    choice.options.push_back(
        {byDefault == devices.end() ? "系统默认设备" : "系统默认设备（" + byDefault->name + "）", {}});
    for (const TAudioDeviceInfo& device : devices)
        choice.options.push_back({device.name, device.name});
    choice.selected = 0;
    if (savedName.empty())
        return choice;
    // With duplicate names, the first match is chosen.
    const auto saved = std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d.name == savedName; });
    if (saved == devices.end())
        choice.note = "上次选择的" + kind + "“" + savedName + "”已不在，改用系统默认设备。";
    else
        choice.selected = static_cast<int>(saved - devices.begin()) + 1;
    return choice;
}

} // namespace vlk
