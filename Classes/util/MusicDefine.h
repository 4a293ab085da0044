// The game's sounds: an id for each, and the table of the files they name (paths below the
// asset root). Ids from 25 on are one lower than the number in their file name.
#pragma once

#include <array>
#include <cstddef>

// The values double as indexes into kMusicDefineFiles, so they run from 0 without gaps and in the
// table's order. A new sound is simplest to add at the end of both lists, with kMusicDefineCount
// raised by one; one put in the middle would shift the ids after it.
enum MusicDefine : int {
    kSound_1_BGM = 0,
    kSound_bandage = 1,
    kSound_bearHurt = 2,
    kSound_birdFalling = 3,
    kSound_birdZhen = 4,
    kSound_button = 5,
    kSound_chuangkt = 6,
    kSound_cutton = 7,
    kSound_erase = 8,
    kSound_feiliao = 9,
    kSound_fishEat = 10,
    kSound_glassScale = 11,
    kSound_penBlood = 12,
    kSound_play = 13,
    kSound_saw = 14,
    kSound_shakeTree = 15,
    kSound_starBlink = 16,
    kSound_tapBird = 17,
    kSound_underSea = 18,
    kSound_unknown = 19,
    kSound_zhen = 20,
    kSound_catchApple = 21,
    kSound_dropApple = 22,
    kSound_light = 23,
    kSound_scene_change = 24,
    // The number in the name is not the index: this id is 25, and entry 25 of the table is
    // Sounds/26_camera.mp3.
    kSound_26_camera = 25,
    kSound_27_beesound = 26,
    kSound_28_colorpick = 27,
    kSound_29_flowertopot = 28,
    kSound_30_roleappear = 29,
    kSound_31_rightflower = 30,
    kSound_32_potclick = 31,
    kSound_33_showpot = 32,
    kSound_34_scissor = 33,
    kSound_35_tweezers = 34,
    kSound_36_spray = 35,
    kSound_37_roomdown = 36,
    kSound_38_eyedrop = 37,
    kSound_39_shakepot = 38,
    kSound_40_reward = 39,
    kSound_41_paper = 40,
    kSound_42_decoration = 41,
    kSound_43_icebag = 42,
    kSound_44_brush = 43,
    kSound_45_unguent = 44,
    kSound_46_pageturn = 45,
    kSound_47_woundplast = 46,
    kSound_48_ao = 47,
};

// Has to be the last id plus one, 47 + 1 = 48. Too small a count does not compile against the
// table; too large a one does, and leaves null entries at its end.
constexpr int kMusicDefineCount = 48;

// Entries meet their ids by position alone and nothing compares the names, so two swapped entries
// would quietly play each other's sound. The extension belongs to the entry because 30_roleappear
// and 46_pageturn are .m4a while the others are .mp3.
constexpr std::array<const char*, kMusicDefineCount> kMusicDefineFiles = {
    "Sounds/1_BGM.mp3",          "Sounds/bandage.mp3",        "Sounds/bearHurt.mp3",
    "Sounds/birdFalling.mp3",    "Sounds/birdZhen.mp3",       "Sounds/button.mp3",
    "Sounds/chuangkt.mp3",       "Sounds/cutton.mp3",         "Sounds/erase.mp3",
    "Sounds/feiliao.mp3",        "Sounds/fishEat.mp3",        "Sounds/glassScale.mp3",
    "Sounds/penBlood.mp3",       "Sounds/play.mp3",           "Sounds/saw.mp3",
    "Sounds/shakeTree.mp3",      "Sounds/starBlink.mp3",      "Sounds/tapBird.mp3",
    "Sounds/underSea.mp3",       "Sounds/unknown.mp3",        "Sounds/zhen.mp3",
    "Sounds/catchApple.mp3",     "Sounds/dropApple.mp3",      "Sounds/light.mp3",
    "Sounds/scene_change.mp3",   "Sounds/26_camera.mp3",      "Sounds/27_beesound.mp3",
    "Sounds/28_colorpick.mp3",   "Sounds/29_flowertopot.mp3", "Sounds/30_roleappear.m4a",
    "Sounds/31_rightflower.mp3", "Sounds/32_potclick.mp3",    "Sounds/33_showpot.mp3",
    "Sounds/34_scissor.mp3",     "Sounds/35_tweezers.mp3",    "Sounds/36_spray.mp3",
    "Sounds/37_roomdown.mp3",    "Sounds/38_eyedrop.mp3",     "Sounds/39_shakepot.mp3",
    "Sounds/40_reward.mp3",      "Sounds/41_paper.mp3",       "Sounds/42_decoration.mp3",
    "Sounds/43_icebag.mp3",      "Sounds/44_brush.mp3",       "Sounds/45_unguent.mp3",
    "Sounds/46_pageturn.m4a",    "Sounds/47_woundplast.mp3",  "Sounds/48_ao.mp3",
};

// The file of an id, or nullptr for an id outside the table.
constexpr const char* musicDefineFile(int id)
{
    // Both bounds are tested before the cast, since a negative id turned into size_t would be a
    // huge index. Id 47 gives Sounds/48_ao.mp3; -1 and 48 give nullptr.
    return id >= 0 && id < kMusicDefineCount ? kMusicDefineFiles[static_cast<size_t>(id)] : nullptr;
}
