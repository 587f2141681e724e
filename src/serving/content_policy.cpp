/*
 * Turns a configured content security policy, given as header text or as name-to-sources entries,
 * into directives and back into header text. apply_content_policy parses the policy. For
 * script-src and style-src, unless the keep setting covers them, it draws a fresh nonce, stamps it
 * on the page's matching opening tags, and appends it with the store's hashes of that kind to the
 * directive. The header is joined only after both kinds are handled, so it carries every added
 * source.
 */
#include "src/serving/content_policy.hpp"

#include <algorithm>
#include <array>
#include <random>
#include <utility>

namespace veltanor {
namespace {

// Sources keep header order and may be empty; an empty list joins as the bare name.
struct Directive {
    std::string name;
    std::vector<std::string> sources;
};

// Splits on the five ASCII blanks and drops empty words: " a  b " gives {"a", "b"}, and blank text
// gives none.
std::vector<std::string> split_blanks(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        start = text.find_first_not_of(" \t\n\f\r", start);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(text.find_first_of(" \t\n\f\r", start), text.size());
        words.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return words;
}

std::vector<Directive> directives_of(const ContentPolicy& policy) {
    std::vector<Directive> directives;
    if (const auto* text = std::get_if<std::string>(&policy)) {
        std::string_view rest = *text;
        // Each ";"-separated part is one directive named by its first word. Empty parts, as in
        // "a;;b" or after a trailing ";", are skipped, and the text's order and any duplicate
        // names stay.
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find(';'), rest.size());
            std::vector<std::string> words = split_blanks(rest.substr(0, end));
            if (!words.empty()) {
                directives.push_back({words.front(), {words.begin() + 1, words.end()}});
            }
            // On the last part end equals the size, so the min empties rest rather than stepping
            // past it.
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        return directives;
    }
    for (const auto& [name, sources] : std::get<1>(policy)) {
        Directive directive{name, {}};
        if (const auto* one = std::get_if<std::string>(&sources)) {
            directive.sources.push_back(*one);
        } else {
            directive.sources = std::get<std::vector<std::string>>(sources);
        }
        directives.push_back(std::move(directive));
    }
    // The map has no order of its own; a fixed one keeps the header stable.
    std::sort(directives.begin(), directives.end(),
              [](const Directive& a, const Directive& b) { return a.name < b.name; });
    return directives;
}

// Directives are joined with "; ", and each source follows a single space.
std::string joined(const std::vector<Directive>& directives) {
    std::string header;
    for (const Directive& directive : directives) {
        if (!header.empty()) {
            header += "; ";
        }
        header += directive.name;
        for (const std::string& source : directive.sources) {
            header += ' ';
            header += source;
        }
    }
    return header;
}

// A bool keeps every directive or none; a list keeps only the names in it, compared exactly.
bool kept_as_configured(const KeepPolicyDirectives& keep, std::string_view directive) {
    if (const bool* all = std::get_if<bool>(&keep)) {
        return *all;
    }
    const auto& names = std::get<std::vector<std::string>>(keep);
    return std::find(names.begin(), names.end(), directive) != names.end();
}

// 128 bits from the system's random source, as hexadecimal (valid nonce text).
std::string fresh_nonce() {
    // Four 32-bit draws give eight digits each, lowest nibble first, for 32 hex characters in all.
    static constexpr char hex[] = "0123456789abcdef";
    std::random_device source;
    std::string nonce;
    for (int word = 0; word < 4; ++word) {
        std::uint32_t bits = source();
        for (int digit = 0; digit < 8; ++digit) {
            nonce += hex[bits & 0xf];
            bits >>= 4;
        }
    }
    return nonce;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Adds nonce="…" to every opening tag named `tag` ("script" or "style").
std::string with_nonces(std::string_view html, std::string_view tag, const std::string& nonce) {
    std::string out;
    out.reserve(html.size());
    std::size_t copied = 0;
    // copied marks how much of html is already in out, so the text between insertions is appended
    // in one piece.
    for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
        const std::size_t name_end = at + 1 + tag.size();
        if (name_end >= html.size()) {
            break;
        }
        // The tag is compared with html lowercased, so "<SCRIPT" matches; the next character must
        // end the name, so "<scripts" does not.
        const bool named = std::equal(tag.begin(), tag.end(), html.begin() + static_cast<std::ptrdiff_t>(at + 1),
                                      [](char a, char b) { return a == lower(b); });
        const char after = html[name_end];
        if (named && (after == ' ' || after == '>' || after == '/' || after == '\t' || after == '\n' ||
                      after == '\r' || after == '\f')) {
            // The attribute follows the name directly: <script src=x> becomes <script nonce="N"
            // src=x>.
            out.append(html.substr(copied, name_end - copied));
            out += " nonce=\"" + nonce + "\"";
            copied = name_end;
        }
    }
    out.append(html.substr(copied));
    return out;
}

// Appends to the first directive of that name, after its own sources, or adds the directive at the
// end when the policy lacks it.
void add_sources(std::vector<Directive>& directives, const std::string& name, std::vector<std::string> sources) {
    const auto found = std::find_if(directives.begin(), directives.end(),
                                    [&](const Directive& directive) { return directive.name == name; });
    if (found == directives.end()) {
        directives.push_back({name, std::move(sources)});
    } else {
        found->sources.insert(found->sources.end(), sources.begin(), sources.end());
    }
}

}  // namespace

std::string policy_text(const ContentPolicy& policy) {
    return joined(directives_of(policy));
}

PolicedPage apply_content_policy(std::string_view html, const ContentPolicy& policy,
                                 const KeepPolicyDirectives& keep, const std::vector<ScriptHash>& hashes) {
    std::vector<Directive> directives = directives_of(policy);
    PolicedPage page{std::string(html), {}};
    struct Kind {
        const char* directive;
        const char* tag;
        ScriptHashKind hash_kind;
    };
    // Each kind draws its own nonce; a kind the keep setting covers is left unchanged in both the
    // page and the header.
    for (const Kind& kind : std::array<Kind, 2>{{{"script-src", "script", ScriptHashKind::script},
                                                  {"style-src", "style", ScriptHashKind::style}}}) {
        if (kept_as_configured(keep, kind.directive)) {
            continue;
        }
        const std::string nonce = fresh_nonce();
        page.html = with_nonces(page.html, kind.tag, nonce);
        // The nonce comes first, then this kind's hashes in the order given.
        std::vector<std::string> sources = {"'nonce-" + nonce + "'"};
        for (const ScriptHash& hash : hashes) {
            if (hash.kind == kind.hash_kind) {
                sources.emplace_back(hash.text);
            }
        }
        add_sources(directives, kind.directive, std::move(sources));
    }
    page.header = joined(directives);
    return page;
}

}  // namespace veltanor
