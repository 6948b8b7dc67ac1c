/*
 * Checks how CameraChoice and AudioChoice turn device lists into a TDeviceChoice made of labelled
 * options, a selected index and a note. Cameras keep their list order. A saved index in range is
 * preselected, and any other index selects the first camera and sets a note. Sound devices get an
 * extra first option ahead of their names, so a saved name selects its position shifted by one,
 * and an unknown name falls back to option 0 with a note. Empty lists give no options, a selection
 * of -1 and a note.
 */
#include "media/devices/AVDeviceChoice.h"

#include "media/devices/TestPatternCamera.h"

#include <gtest/gtest.h>

using namespace vlk;

namespace {

// Only the labels, in order, so the checks compare what the list shows and not the stored names.
std::vector<std::string> Labels(const TDeviceChoice& choice)
{
    std::vector<std::string> out;
    for (const auto& option : choice.options)
        out.push_back(option.label);
    return out;
}

} // namespace

TEST(AVDeviceChoice, CamerasKeepTheirIndexAndTheSavedOneIsPreselected)
{
    const std::vector<TCameraInfo> two{{"USB Camera", "/dev/video0"}, {"Integrated", "/dev/video2"}};
    struct Case {
        int saved;
        int selected;
        bool noted;
    };
    // Saved 2 is past the two cameras and -1 is below them, so both select index 0 with a note,
    // while 0 and 1 select themselves silently.
    for (const Case c : {Case{0, 0, false}, Case{1, 1, false}, Case{2, 0, true}, Case{-1, 0, true}}) {
        const TDeviceChoice choice = CameraChoice(two, c.saved);
        EXPECT_EQ(Labels(choice), (std::vector<std::string>{"USB Camera", "Integrated"}));
        EXPECT_EQ(choice.selected, c.selected) << c.saved;
        EXPECT_EQ(!choice.note.empty(), c.noted) << c.saved;
    }

    // The pattern lists one device, so saved index 3 is out of range and falls back to 0, and the
    // note must mention the pattern by its label text.
    const TDeviceChoice pattern = CameraChoice(TTestPatternCamera().Devices(), 3);
    EXPECT_EQ(Labels(pattern), (std::vector<std::string>{"测试图像（不是摄像头）"}));
    EXPECT_EQ(pattern.selected, 0);
    EXPECT_NE(pattern.note.find("测试图像"), std::string::npos) << "the pattern is said to be one";

    // With nothing to choose, selected is -1 rather than 0, so callers must not index options with
    // it unchecked.
    const TDeviceChoice none = CameraChoice({}, 0);
    EXPECT_TRUE(none.options.empty());
    EXPECT_EQ(none.selected, -1);
    EXPECT_FALSE(none.note.empty());
}

TEST(AVDeviceChoice, SoundDevicesByNameAfterTheDefault)
{
    const std::vector<TAudioDeviceInfo> devices{{"HDA Intel PCH: ALC892 (hw:0,0)", false},
                                                {"pulse", false},
                                                {"default", true}};
    struct Case {
        std::string saved;
        int selected;
        bool noted;
    };
    // The devices sit one place after the extra first option: "pulse", the second device, is
    // option 2, and the device literally named "default" is option 3, not option 0. An empty saved
    // name selects option 0 without a note, and the unknown headset selects option 0 with one.
    for (const Case& c : {Case{"", 0, false}, Case{"pulse", 2, false}, Case{"default", 3, false},
                          Case{"USB Headset (hw:2,0)", 0, true}}) {
        const TDeviceChoice choice = AudioChoice(TAudioDirection::Capture, devices, c.saved);
        EXPECT_EQ(Labels(choice), (std::vector<std::string>{"系统默认设备（default）", "HDA Intel PCH: ALC892 (hw:0,0)",
                                                            "pulse", "default"}));
        EXPECT_EQ(choice.selected, c.selected) << c.saved;
        // Option 0 carries an empty name, so the first option and every fallback save "", while a
        // matched device saves its name unchanged.
        EXPECT_EQ(choice.options[choice.selected].name, c.noted ? "" : c.saved) << "what saving writes";
        EXPECT_EQ(!choice.note.empty(), c.noted) << c.saved;
    }

    // With no playback devices the saved name cannot match, and the note still carries the
    // playback-specific wording looked for below.
    const TDeviceChoice none = AudioChoice(TAudioDirection::Playback, {}, "pulse");
    EXPECT_TRUE(none.options.empty());
    EXPECT_EQ(none.selected, -1);
    EXPECT_NE(none.note.find("扬声器"), std::string::npos);
}
