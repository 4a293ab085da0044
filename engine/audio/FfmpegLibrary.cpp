/*
 * Loads four FFmpeg libraries at run time and fills one table of function pointers from them. The
 * first call to get() runs load, which opens each library and then looks up each name that
 * entriesOf lists, writing the address straight into the table. The outcome is kept for the whole
 * process, so a failed load is not tried again. Callers get the complete table or nullptr, and
 * must test for nullptr before the first call through it.
 */
#include "engine/audio/FfmpegLibrary.h"

#include <dlfcn.h>

#include <cstddef>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {

// The sonames of the headers we were built with, so the functions match their declarations.
constexpr const char* kLibraryNames[] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};
// The values index both kLibraryNames and the handles in load, so their order must match the
// names. Libraries that others depend on come first.
enum Library { Util, Resample, Codec, Format, LibraryCount };

struct Entry {
    Library library;
    const char* name;
    void** slot;
};

// Every function the decoder calls, by the library that exports it.
std::vector<Entry> entriesOf(FfmpegLibrary& f)
{
    // Takes each pointer by reference, whatever its function type, and gives its address as
    // void**, so load can store every result the same way. This relies on function and data
    // pointers having the same form, as dlsym itself does.
    auto slot = [](auto& pointer) { return reinterpret_cast<void**>(&pointer); };
    // The compiler cannot check a name against its slot: a wrong pairing would load without
    // complaint and fail only when called.
    return {
        {Util, "av_malloc", slot(f.av_malloc)},
        {Util, "av_free", slot(f.av_free)},
        {Util, "av_freep", slot(f.av_freep)},
        {Util, "av_strerror", slot(f.av_strerror)},
        {Util, "av_log_set_level", slot(f.av_log_set_level)},
        {Util, "av_frame_alloc", slot(f.av_frame_alloc)},
        {Util, "av_frame_free", slot(f.av_frame_free)},
        {Util, "av_frame_unref", slot(f.av_frame_unref)},
        {Util, "av_channel_layout_default", slot(f.av_channel_layout_default)},
        {Util, "av_channel_layout_uninit", slot(f.av_channel_layout_uninit)},
        {Resample, "swr_alloc_set_opts2", slot(f.swr_alloc_set_opts2)},
        {Resample, "swr_set_matrix", slot(f.swr_set_matrix)},
        {Resample, "swr_init", slot(f.swr_init)},
        {Resample, "swr_get_out_samples", slot(f.swr_get_out_samples)},
        {Resample, "swr_convert", slot(f.swr_convert)},
        {Resample, "swr_free", slot(f.swr_free)},
        {Codec, "av_packet_alloc", slot(f.av_packet_alloc)},
        {Codec, "av_packet_free", slot(f.av_packet_free)},
        {Codec, "av_packet_unref", slot(f.av_packet_unref)},
        {Codec, "avcodec_find_decoder", slot(f.avcodec_find_decoder)},
        {Codec, "avcodec_alloc_context3", slot(f.avcodec_alloc_context3)},
        {Codec, "avcodec_parameters_to_context", slot(f.avcodec_parameters_to_context)},
        {Codec, "avcodec_open2", slot(f.avcodec_open2)},
        {Codec, "avcodec_send_packet", slot(f.avcodec_send_packet)},
        {Codec, "avcodec_receive_frame", slot(f.avcodec_receive_frame)},
        {Codec, "avcodec_free_context", slot(f.avcodec_free_context)},
        {Format, "avio_alloc_context", slot(f.avio_alloc_context)},
        {Format, "avio_context_free", slot(f.avio_context_free)},
        {Format, "avformat_alloc_context", slot(f.avformat_alloc_context)},
        {Format, "avformat_open_input", slot(f.avformat_open_input)},
        {Format, "avformat_find_stream_info", slot(f.avformat_find_stream_info)},
        {Format, "av_find_best_stream", slot(f.av_find_best_stream)},
        {Format, "av_read_frame", slot(f.av_read_frame)},
        {Format, "avformat_close_input", slot(f.avformat_close_input)},
    };
}

// The libraries stay loaded for the life of the process: decoded sounds are used long after.
bool load(FfmpegLibrary& functions)
{
    void* handles[LibraryCount] = {};
    for (int library = 0; library < LibraryCount; ++library) {
        // RTLD_NOW resolves the library's own symbols here, so a missing dependency fails at
        // loading and not in the middle of a decode. RTLD_LOCAL keeps its names out of the global
        // scope.
        handles[library] = dlopen(kLibraryNames[library], RTLD_NOW | RTLD_LOCAL);
        if (handles[library] == nullptr) {
            // dlerror clears its message when read and may return null, so it is read once and
            // kept.
            const char* why = dlerror();
            log("SoundDecoder: cannot load %s (%s); sound is off", kLibraryNames[library], why != nullptr ? why : "?");
            return false;
        }
    }
    for (const Entry& entry : entriesOf(functions)) {
        *entry.slot = dlsym(handles[entry.library], entry.name);
        // One missing function fails the whole load. Slots filled before it keep their addresses,
        // but get() then hides the table.
        if (*entry.slot == nullptr) {
            log("SoundDecoder: %s has no %s; sound is off", kLibraryNames[entry.library], entry.name);
            return false;
        }
    }
    return true;
}

} // namespace

const FfmpegLibrary* FfmpegLibrary::get()
{
    static FfmpegLibrary functions;
    // Must come after the table it fills. Static initialisation runs once even when several
    // threads arrive together.
    static const bool loaded = load(functions);
    return loaded ? &functions : nullptr;
}

} // namespace engine
