#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

// A number beyond the range of a double, kept as the text it was written as, so that a document
// read from a file shared with other programs is written back without changing their values. It
// lives in the parsed document as a binary value, which no JSON text can give otherwise: every
// reader sees it as neither a number nor a string. Any thread.
namespace JsonNumberText
{
nlohmann::json keep(std::string_view numberText);

// The kept text, or nothing for any other value.
std::optional<std::string_view> of(const nlohmann::json& value);

// The document as nlohmann::json::dump(indent) writes it (indent >= 0, non-ASCII left as UTF-8),
// with each kept number written back as its text.
std::string dump(const nlohmann::json& document, int indent,
                 nlohmann::json::error_handler_t invalidUtf8 = nlohmann::json::error_handler_t::strict);
} // namespace JsonNumberText
