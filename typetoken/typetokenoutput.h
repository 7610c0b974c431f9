#pragma once

#include <optional>
#include <string>
#include <string_view>

// The three figures of one corpus file as the type/token script prints them
// ("ratio types tokens"), kept as text: the table stores them as printed.
struct TypeTokenFigures {
    std::string type_token;
    std::string unique_words;
    std::string total_words;
};

// The script's output split at every single blank; fields past the third
// are ignored. nullopt, with the reason in *why, when fewer than three
// fields are there.
std::optional<TypeTokenFigures> parseTypeTokenLine(std::string_view output, std::string* why = nullptr);
