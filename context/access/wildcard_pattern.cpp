/*
 * Compiles a shell-style wildcard pattern into literal-run, single-character, any-run and
 * character-set pieces, then matches whole texts against that list. The constructor merges
 * adjacent literal characters and adjacent stars, and records whether any wildcard appeared; a
 * pattern with none becomes one literal compared by plain equality. Matching walks pieces and text
 * together and, on a mismatch, retries from the most recent star with one more character consumed.
 */
#include "context/access/wildcard_pattern.hpp"

namespace veltanor {

namespace {

[[noreturn]] void reject(std::string_view pattern, std::string_view why) {
    throw InvalidWildcardPattern("invalid wildcard pattern \"" + std::string(pattern) + "\": " + std::string(why));
}

}  // namespace

WildcardPattern::WildcardPattern(std::string_view pattern) : text_(pattern) {
    // Appends to the current literal piece and opens a new one only when the last piece is not
    // literal, so "ab\*c" compiles to the single literal "ab*c".
    auto literal_piece = [this]() -> std::string& {
        if (pieces_.empty() || pieces_.back().kind != Piece::Kind::literal)
            pieces_.push_back(Piece{Piece::Kind::literal, {}, {}, false});
        return pieces_.back().literal;
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '\\') {
            if (++i == pattern.size()) reject(pattern, "ends with an escape");
            literal_piece() += pattern[i];
        } else if (c == '?') {
            literal_ = false;
            pieces_.push_back(Piece{Piece::Kind::any_one, {}, {}, false});
        } else if (c == '*') {
            literal_ = false;
            // Consecutive stars collapse into one piece, since "**" matches the same texts as "*".
            if (pieces_.empty() || pieces_.back().kind != Piece::Kind::any_run)
                pieces_.push_back(Piece{Piece::Kind::any_run, {}, {}, false});
        } else if (c == '[') {
            literal_ = false;
            Piece set{Piece::Kind::set, {}, {}, false};
            std::size_t j = i + 1;
            if (j < pattern.size() && (pattern[j] == '!' || pattern[j] == '^')) {
                set.negated = true;
                ++j;
            }
            bool first = true;
            for (;; first = false) {
                if (j >= pattern.size()) reject(pattern, "\"[\" is not closed");
                unsigned char member = static_cast<unsigned char>(pattern[j]);
                // A ']' right after '[' or '[!' is a member, not the close, so "[]a]" matches ']'
                // or 'a'.
                if (member == ']' && !first) break;
                if (member == '\\') {
                    if (++j >= pattern.size()) reject(pattern, "\"[\" is not closed");
                    member = static_cast<unsigned char>(pattern[j]);
                }
                // A '-' followed by anything other than ']' forms a range: "[a-c]" gives the range
                // a..c, while "[a-]" gives the members 'a' and '-'.
                if (j + 2 < pattern.size() && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
                    auto last = static_cast<unsigned char>(pattern[j + 2]);
                    if (last < member) reject(pattern, "a range runs backwards");
                    set.ranges.emplace_back(member, last);
                    j += 3;
                } else {
                    set.literal += static_cast<char>(member);
                    ++j;
                }
            }
            pieces_.push_back(std::move(set));
            // The loop's own ++i then moves past the ']'.
            i = j;  // at the closing "]"
        } else {
            literal_piece() += c;
        }
    }
    // With no wildcard, every character was merged into one literal piece, or no piece exists when
    // the pattern is empty.
    if (literal_) {
        // Escapes removed: compare against the unescaped text.
        std::string plain = pieces_.empty() ? std::string() : pieces_.front().literal;
        pieces_.clear();
        pieces_.push_back(Piece{Piece::Kind::literal, std::move(plain), {}, false});
    }
}

namespace {

bool set_contains(const WildcardPattern::Piece& set, unsigned char c) {
    bool found = set.literal.find(static_cast<char>(c)) != std::string::npos;
    for (auto [low, high] : set.ranges) found = found || (c >= low && c <= high);
    // Comparing with negated flips the result for "[!...]" and "[^...]" sets.
    return found != set.negated;
}

}  // namespace

bool WildcardPattern::matches(std::string_view text) const {
    if (literal_) return text == pieces_.front().literal;
    // Iterative matching with one backtrack point: the most recent "*".
    std::size_t p = 0, t = 0;               // piece index, text position
    std::size_t star_piece = std::string::npos, star_text = 0;
    while (true) {
        if (p < pieces_.size()) {
            const Piece& piece = pieces_[p];
            switch (piece.kind) {
                case Piece::Kind::any_run:
                    star_piece = p++;
                    star_text = t;
                    continue;
                case Piece::Kind::literal:
                    // A literal piece compares a whole run at once; substr clamps at the end of
                    // the text, so a remainder that is too short simply mismatches.
                    if (text.substr(t, piece.literal.size()) == piece.literal) {
                        t += piece.literal.size();
                        ++p;
                        continue;
                    }
                    break;
                case Piece::Kind::any_one:
                    if (t < text.size()) {
                        ++t;
                        ++p;
                        continue;
                    }
                    break;
                case Piece::Kind::set:
                    if (t < text.size() && set_contains(piece, static_cast<unsigned char>(text[t]))) {
                        ++t;
                        ++p;
                        continue;
                    }
                    break;
            }
        } else if (t == text.size()) {
            return true;
        }
        // Mismatch: let the last "*" take one more character, or fail.
        if (star_piece == std::string::npos || star_text >= text.size()) return false;
        p = star_piece + 1;
        t = ++star_text;
    }
}

}  // namespace veltanor
