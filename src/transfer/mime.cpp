/*
 * Maps a file name's extension to a content type by a linear search of a fixed table. The file's
 * content is never looked at, so a renamed file gets the type of its new name.
 */
#include "transfer/mime.hpp"

#include <array>
#include <string>
#include <utility>

namespace qj {

namespace {

constexpr std::string_view octet_stream = "application/octet-stream";

// The size must equal the number of rows: a spare slot would be a pair of empty strings, and a
// name such as "report." would match it and get an empty type.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> mime_table {{
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"gif", "image/gif"},
    {"mp3", "audio/mpeg"},
    {"m4a", "audio/mp4"},
    {"wav", "audio/wav"},
    {"mp4", "video/mp4"},
    {"mov", "video/quicktime"},
    {"doc", "application/msword"},
    {"xls", "application/vnd.ms-excel"},
    {"eml", "message/rfc822"},
    {"msg", "application/vnd.ms-outlook"},
    {"csv", "text/csv"},
    {"txt", "text/plain"},
    {"jpeg", "image/jpeg"},
    {"heic", "image/heic"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
}};

}

std::string_view mime_for_extension(std::filesystem::path const& path)
{
    std::string name = path.filename().string();
    if (name == "..")
        return octet_stream;
    // The last dot counts: "notes.txt.pdf" is taken as a pdf, and "report." has an empty extension
    // that matches no row.
    auto dot = name.rfind('.');
    // No dot, or only a leading one (".txt" is a name, not an extension).
    if (dot == std::string::npos || dot == 0)
        return octet_stream;
    std::string extension = name.substr(dot + 1);
    for (char& character : extension)
        if (character >= 'A' && character <= 'Z')
            character = static_cast<char>(character - 'A' + 'a');
    // Every table entry is ASCII, so an extension holding other bytes (invalid
    // UTF-8 included) never matches.
    for (auto const& [known, type] : mime_table)
        if (extension == known)
            return type;
    return octet_stream;
}

}
