/*
 * Rewrites the Oracle-style constructs of a SQL text. It first lexes the text into tokens that
 * together cover every byte, then walks only the significant ones, skipping blanks and comments.
 * The Translator copies the source into text_ up to copied_to_ and splices in a replacement
 * wherever a parameter, a bare sysdate, a "from dual" or a sequence NextVal/CurrVal stands. A
 * stack of flags, one per parenthesis depth, decides whether a replaced pseudo-column gets an
 * alias.
 */
#include "db/dialect.h"

#include <algorithm>
#include <array>

#include "db/ascii_case.h"

namespace hisdb_core {
namespace {

// Trivia is blanks and comments; punct is any other single byte, or a two-byte "::" cast.
enum class Kind { trivia, word, quoted, string, param, number, punct };

// Half-open byte range [begin, end) of the token in the source text.
struct Token {
    Kind kind;
    std::size_t begin;
    std::size_t end;
};

// Bytes from 0x80 up count as letters, so UTF-8 identifiers lex as one word.
bool is_word_start(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool is_word_char(unsigned char c) {
    return is_word_start(c) || (c >= '0' && c <= '9') || c == '$' || c == '#';
}

bool is_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}

bool is_space(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// End of a quoted run starting at `begin` (the opening quote); a doubled
// quote stands for itself. An unterminated run goes to the end of the text
// and the database reports the error.
std::size_t quoted_end(std::string_view s, std::size_t begin) {
    const char q = s[begin];
    std::size_t i = begin + 1;
    while (i < s.size()) {
        if (s[i] == q) {
            // A doubled quote is skipped in one step: in 'it''s' the run ends only at the final
            // quote.
            if (i + 1 < s.size() && s[i + 1] == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

// End of a dollar-quoted run ($$...$$ or $tag$...$tag$) starting at `begin`,
// or npos when no such run starts there. An unterminated run goes to the end
// of the text and the database reports the error.
std::size_t dollar_quoted_end(std::string_view s, std::size_t begin) {
    // For "$fn$ body $fn$" the tag is "$fn$" and the run ends after its second occurrence; for
    // "$$" the tag is "$$".
    std::size_t i = begin + 1;
    if (i < s.size() && is_word_start(static_cast<unsigned char>(s[i]))) {
        while (i < s.size() && s[i] != '$' && is_word_char(static_cast<unsigned char>(s[i]))) ++i;
    }
    // A "$" followed by a digit, such as "$1", is no tag: it lexes as punctuation followed by a
    // number.
    if (i >= s.size() || s[i] != '$') return std::string_view::npos;
    const std::string_view tag = s.substr(begin, i + 1 - begin);
    const std::size_t close = s.find(tag, i + 1);
    return close == std::string_view::npos ? s.size() : close + tag.size();
}

// Every branch consumes at least one byte, so the tokens are contiguous; replace relies on this to
// copy the gaps.
std::vector<Token> lex(std::string_view s, bool dollar_quotes) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t begin = i;
        const auto c = static_cast<unsigned char>(s[i]);
        const auto next = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
        Kind kind = Kind::punct;
        if (is_space(c)) {
            while (i < s.size() && is_space(static_cast<unsigned char>(s[i]))) ++i;
            kind = Kind::trivia;
        } else if (c == '-' && next == '-') {
            i = s.find('\n', i);
            i = i == std::string_view::npos ? s.size() : i + 1;
            kind = Kind::trivia;
        } else if (c == '/' && next == '*') {
            i = s.find("*/", i + 2);
            i = i == std::string_view::npos ? s.size() : i + 2;
            kind = Kind::trivia;
        } else if (c == '\'') {
            i = quoted_end(s, i);
            kind = Kind::string;
        } else if (c == '"') {
            i = quoted_end(s, i);
            kind = Kind::quoted;
        } else if (c == '$' && dollar_quotes && dollar_quoted_end(s, i) != std::string_view::npos) {
            i = dollar_quoted_end(s, i);
            kind = Kind::string;
        } else if (c == ':' && next == ':') {
            i += 2;  // a cast, not a parameter
        } else if (c == ':' && is_word_char(next)) {
            ++i;
            while (i < s.size() && is_word_char(static_cast<unsigned char>(s[i]))) ++i;
            kind = Kind::param;
        } else if (is_word_start(c)) {
            while (i < s.size() && is_word_char(static_cast<unsigned char>(s[i]))) ++i;
            kind = Kind::word;
        } else if (is_digit(c)) {
            // Dots are absorbed so that "3.14" stays one number token.
            while (i < s.size() &&
                   (is_word_char(static_cast<unsigned char>(s[i])) || s[i] == '.')) {
                ++i;
            }
            kind = Kind::number;
        } else {
            ++i;
        }
        tokens.push_back({kind, begin, i});
    }
    return tokens;
}

bool in_list(std::string_view word, std::initializer_list<std::string_view> list) {
    return std::any_of(list.begin(), list.end(),
                       [&](std::string_view w) { return iequals(word, w); });
}

// Words that may follow a select-list item or a table without being its
// alias.
bool ends_clause(std::string_view word) {
    return in_list(word, {"from", "where", "union", "intersect", "except", "minus", "order",
                          "group", "having", "into", "connect", "start", "for", "limit", "fetch"});
}

// Single-use: run() moves out the accumulated text_, so each instance translates once.
class Translator {
public:
    Translator(std::string_view sql, const DialectOptions& options)
        : sql_(sql), options_(options), tokens_(lex(sql, options.dollar_quotes)) {
        for (std::size_t i = 0; i < tokens_.size(); ++i) {
            if (tokens_[i].kind != Kind::trivia) sig_.push_back(i);
        }
    }

    Translation run() {
        Translation out;
        if (sig_.empty()) {
            out.empty = true;
            out.text = std::string(sql_);
            return out;
        }
        // Only the first word decides; "with" counts even when the common table expression only
        // selects.
        if (is(0, Kind::word)) {
            out.changes_rows =
                in_list(text(0), {"insert", "update", "delete", "replace", "merge", "with"});
        }
        // A ";" counts only when a significant token follows it: "select 1;" is one statement,
        // "select 1; select 2" several.
        for (std::size_t k = 0; k + 1 < sig_.size(); ++k) {
            if (is_punct(k, ';')) out.several_statements = true;
        }
        out.transaction_end = transaction_end();
        // A bare COMMIT or ROLLBACK goes out untranslated, with no parameters.
        if (out.transaction_end != TransactionEnd::none) {
            out.text = std::string(sql_);
            return out;
        }
        // token returns the index of the last token it consumed, so the loop resumes after a
        // replaced span.
        for (std::size_t k = 0; k < sig_.size(); ++k) k = token(k, out);
        text_ += sql_.substr(copied_to_);
        out.text = std::move(text_);
        out.draws_sequence = draws_sequence_;
        return out;
    }

private:
    std::string_view text(std::size_t k) const {
        const Token& t = tokens_[sig_[k]];
        return sql_.substr(t.begin, t.end - t.begin);
    }
    // An index past the end yields false, so lookahead at k+1 or k+2 needs no bounds check.
    bool is(std::size_t k, Kind kind) const {
        return k < sig_.size() && tokens_[sig_[k]].kind == kind;
    }
    bool is_word(std::size_t k, std::string_view w) const {
        return is(k, Kind::word) && iequals(text(k), w);
    }
    bool is_punct(std::size_t k, char c) const {
        return is(k, Kind::punct) && text(k).size() == 1 && text(k)[0] == c;
    }

    // Accepts COMMIT or ROLLBACK, optionally WORK or TRANSACTION, optionally ";", and nothing
    // more; "rollback to savepoint s" is none and is translated as usual.
    TransactionEnd transaction_end() const {
        TransactionEnd kind = is_word(0, "commit")     ? TransactionEnd::commit
                              : is_word(0, "rollback") ? TransactionEnd::rollback
                                                       : TransactionEnd::none;
        if (kind == TransactionEnd::none) return kind;
        std::size_t k = 1;
        if (is_word(k, "work") || is_word(k, "transaction")) ++k;
        if (is_punct(k, ';')) ++k;
        return k == sig_.size() ? kind : TransactionEnd::none;
    }

    // Replaces significant tokens first..last (with the blanks between them)
    // by `replacement`.
    void replace(std::size_t first, std::size_t last, std::string_view replacement) {
        // Copies the source from copied_to_ up to the first token, its leading blanks included,
        // then the replacement; calls must come in token order.
        text_ += sql_.substr(copied_to_, tokens_[sig_[first]].begin - copied_to_);
        text_ += replacement;
        copied_to_ = tokens_[sig_[last]].end;
    }

    // A pseudo-column replaced by an expression keeps the name the database
    // of the texts gives it (NEXTVAL, SYSDATE) when it stands unnamed in a
    // select list, so that "select SEQ.Nextval from dual" has a column Nextval.
    std::string alias_if_unnamed(std::size_t next, std::string_view name) const {
        // In "select sysdate from dual" the next word is "from", giving " AS SYSDATE"; "select
        // sysdate d" already has the alias d and gets none.
        if (!in_select_list_.back()) return {};
        const bool unnamed = next >= sig_.size() || is_punct(next, ',') || is_punct(next, ';') ||
                             is_punct(next, ')') ||
                             (is(next, Kind::word) && ends_clause(text(next)));
        return unnamed ? " AS " + upper(name) : std::string();
    }

    // Returns the index of the last significant token handled, which word and its helpers may move
    // past k.
    std::size_t token(std::size_t k, Translation& out) {
        switch (tokens_[sig_[k]].kind) {
            case Kind::param:
                replace(k, k, placeholder(text(k).substr(1), out));
                return k;
            case Kind::punct:
                // Each "(" opens a depth outside any select list; ")" never pops the bottom entry,
                // so an unbalanced ")" cannot empty the stack.
                if (is_punct(k, '(')) in_select_list_.push_back(false);
                if (is_punct(k, ')') && in_select_list_.size() > 1) in_select_list_.pop_back();
                return k;
            case Kind::word:
                return word(k);
            default:
                return k;
        }
    }

    // Numbers parameters by first appearance, ignoring case: ":Id, :name, :ID" becomes "?1, ?2,
    // ?1", or positionally "?, ?, ?" with markers 1, 2, 1.
    std::string placeholder(std::string_view name, Translation& out) {
        auto it = std::find_if(out.params.begin(), out.params.end(),
                               [&](const std::string& p) { return iequals(p, name); });
        if (it == out.params.end()) it = out.params.insert(out.params.end(), std::string(name));
        const std::size_t number = static_cast<std::size_t>(it - out.params.begin()) + 1;
        if (options_.positional_markers) {
            out.markers.push_back(static_cast<int>(number));
            return "?";
        }
        return options_.placeholder_prefix + std::to_string(number);
    }

    std::size_t word(std::size_t k) {
        if (is_word(k, "select")) {
            in_select_list_.back() = true;
            return k;
        }
        if (is_word(k, "from")) {
            in_select_list_.back() = false;
            return from_dual(k);
        }
        // A word after a dot, as in t.sysdate or the later parts of a qualified name, is left
        // alone.
        if (k > 0 && is_punct(k - 1, '.')) return k;  // a column of a table, not a name of ours
        if (is_word(k, "sysdate") && !options_.sysdate_expression.empty() &&
            !is_punct(k + 1, '(') && !is_punct(k + 1, '.')) {
            replace(k, k, options_.sysdate_expression + alias_if_unnamed(k + 1, "sysdate"));
            return k;
        }
        return sequence(k);
    }

    std::size_t from_dual(std::size_t k) {
        if (!options_.drop_from_dual || !is_word(k + 1, "dual") || is_punct(k + 2, '.') ||
            is_punct(k + 2, ',')) {
            return k;
        }
        std::size_t last = k + 1;
        // A following word that starts no clause is dual's alias and goes too: "from dual d where"
        // keeps only "where".
        if (is(k + 2, Kind::word) && !ends_clause(text(k + 2))) last = k + 2;  // an alias
        replace(k, last, " ");
        return last;
    }

    // NAME.NextVal, NAME.CurrVal, or SCHEMA.NAME.NextVal (the schema is
    // dropped: a sequence is known by its own name).
    std::size_t sequence(std::size_t k) {
        // Walks the dot-separated words; a lone word, or a chain followed by "(", is not a
        // sequence.
        std::size_t last = k;
        while (is_punct(last + 1, '.') && is(last + 2, Kind::word)) last += 2;
        if (last == k || is_punct(last + 1, '(')) return k;
        const bool next = is_word(last, "nextval");
        if (!next && !is_word(last, "currval")) return k;
        const std::string& function = next ? options_.nextval_function : options_.currval_function;
        // With no function configured, the chain stays as written but is passed over whole.
        if (function.empty()) return last;
        // The word before the last dot is the sequence: "hr.SEQ_A.NextVal" with function nextval
        // gives nextval('SEQ_A').
        const std::string call = function + "('" + std::string(text(last - 2)) + "')";
        if (next) draws_sequence_ = true;
        replace(k, last, call + alias_if_unnamed(last + 1, text(last)));
        return last;
    }

    std::string_view sql_;
    const DialectOptions& options_;
    std::vector<Token> tokens_;
    std::vector<std::size_t> sig_;  // indices of the tokens that are not blanks or comments
    std::vector<bool> in_select_list_{false};  // per parenthesis depth
    std::string text_;
    // Offset in sql_ up to which the source has been copied into text_.
    std::size_t copied_to_ = 0;
    bool draws_sequence_ = false;
};

}  // namespace

Translation translate(std::string_view sql, const DialectOptions& options) {
    return Translator(sql, options).run();
}

}  // namespace hisdb_core
