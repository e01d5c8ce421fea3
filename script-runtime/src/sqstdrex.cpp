// A small regular-expression engine over byte strings. A recursive-descent compiler turns the pattern
// into an array of nodes; a recursive matcher walks them over the text without backtracking: a
// repetition takes as many repetitions as it can but stops as soon as what follows it can match.
#include <squirrel.h>
#include <sqstdstring.h>

#include "squtils.h"

#include <cstring>

namespace {

// Node types: values below 256 are literal bytes and these opcodes sit above them, so one int
// field holds either.
enum : SQInteger {
    OP_GREEDY = 256,
    OP_OR = 257,
    OP_EXPR = 258,
    OP_NOCAPEXPR = 259,
    OP_DOT = 260,
    OP_CLASS = 261,
    OP_CCLASS = 262,
    OP_NCLASS = 263,
    OP_RANGE = 264,
    OP_EOL = 266,
    OP_BOL = 267,
    OP_WB = 268,
    OP_MB = 269,
};

// Repetition bounds are packed into 16 bits each, so 0xFFFF, the upper bound of * and +, also
// means no limit: {2,65535} behaves like {2,}.
constexpr SQInteger kUnbounded = 0xFFFF;
// Deepest group nesting a pattern may have; keeps compiler and matcher recursion bounded.
constexpr int kMaxNesting = 200;
// Deepest recursion of the matcher (chains of repetitions call the following node recursively).
constexpr int kMaxMatchDepth = 4000;

// Thrown by rexError and caught only in sqstd_rex_compile, which frees the half-built expression.
struct CompileError {
    const SQChar* message;
};

// C-locale classification; bytes above 0x7F belong to no class.
inline bool isSpace(unsigned c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool isDigit(unsigned c) { return c >= '0' && c <= '9'; }
inline bool isUpper(unsigned c) { return c >= 'A' && c <= 'Z'; }
inline bool isLower(unsigned c) { return c >= 'a' && c <= 'z'; }
inline bool isAlpha(unsigned c) { return isUpper(c) || isLower(c); }
inline bool isAlnum(unsigned c) { return isAlpha(c) || isDigit(c); }
inline bool isXDigit(unsigned c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline bool isCntrl(unsigned c) { return c < 0x20 || c == 0x7F; }
inline bool isPrint(unsigned c) { return c >= 0x20 && c <= 0x7E; }
inline bool isPunct(unsigned c) { return isPrint(c) && c != ' ' && !isAlnum(c); }

} // namespace

// left, right and next hold node indices or values depending on type. A group keeps its body in
// left and, if it captures, its capture number in right. A repetition keeps its operand and packed
// bounds, an alternation both sides, a class its first member, a range its lowest and highest
// byte, \m its two bytes, and \b or \B its letter. next links a chain, and -1 ends it.
struct tagSQRexNode {
    int32_t type;
    SQInteger left;
    SQInteger right;
    SQInteger next;
};
using SQRexNode = tagSQRexNode;

// Compiled pattern and match state in one block. _p is the pattern cursor while compiling, and
// _bol and _eol bound the text while matching. _first is the outer group at index 0. _matches has
// one entry per capture, and _currsubexp is the next capture to open.
struct SQRex {
    const SQChar* _eol;
    const SQChar* _bol;
    const SQChar* _p;
    SQInteger _first;
    SQRexNode* _nodes;
    SQInteger _nallocated;
    SQInteger _nsize;
    SQInteger _nsubexpr;
    SQRexMatch* _matches;
    SQInteger _currsubexp;
    int _depth; // group nesting while compiling, recursion depth while matching
    const SQChar** _error;
};

namespace {

[[noreturn]] void rexError(const SQChar* message) { throw CompileError{message}; }

inline unsigned cur(const SQRex* exp) { return static_cast<unsigned char>(*exp->_p); }

// Returns an index, not a pointer: the node array is doubled by reallocation when full, so
// pointers into it must not be kept across a call. A group takes its capture number here, before
// its body is parsed, so captures are numbered by their opening parentheses from left to right.
SQInteger newNode(SQRex* exp, SQInteger type)
{
    SQRexNode n;
    n.type = static_cast<int32_t>(type);
    n.next = n.right = n.left = -1;
    if (type == OP_EXPR) n.right = exp->_nsubexpr++;
    if (exp->_nallocated < exp->_nsize + 1) {
        SQInteger oldsize = exp->_nallocated;
        exp->_nallocated *= 2;
        exp->_nodes = static_cast<SQRexNode*>(SQ_REALLOC(exp->_nodes, oldsize * sizeof(SQRexNode),
                                                         exp->_nallocated * sizeof(SQRexNode)));
    }
    exp->_nodes[exp->_nsize++] = n;
    return exp->_nsize - 1;
}

void expect(SQRex* exp, unsigned c)
{
    if (cur(exp) != c) rexError("expected paren");
    exp->_p++;
}

// The last byte of a class range: an escaped control letter, an escaped byte or a printable byte.
unsigned escapeChar(SQRex* exp)
{
    if (cur(exp) == '\\') {
        exp->_p++;
        switch (cur(exp)) {
        case 'v': exp->_p++; return '\v';
        case 'n': exp->_p++; return '\n';
        case 't': exp->_p++; return '\t';
        case 'r': exp->_p++; return '\r';
        case 'f': exp->_p++; return '\f';
        case 0: return 0; // the end of the pattern: below every first byte, so an invalid range
        default: return static_cast<unsigned char>(*exp->_p++);
        }
    }
    if (!isPrint(cur(exp))) rexError("letter expected");
    return static_cast<unsigned char>(*exp->_p++);
}

SQInteger charClassNode(SQRex* exp, unsigned classid)
{
    SQInteger n = newNode(exp, OP_CCLASS);
    exp->_nodes[n].left = classid;
    return n;
}

// Escapes of the listed letters give class nodes, and n, t, r, f and v give control bytes. Any
// other escaped byte stands for itself, so \. is a literal dot. Outside a class, \b and \B test
// word boundaries; inside one they fall through to the literal letter.
SQInteger charNode(SQRex* exp, bool isclass)
{
    if (cur(exp) == '\\') {
        exp->_p++;
        unsigned c = cur(exp);
        switch (c) {
        case 'n': exp->_p++; return newNode(exp, '\n');
        case 't': exp->_p++; return newNode(exp, '\t');
        case 'r': exp->_p++; return newNode(exp, '\r');
        case 'f': exp->_p++; return newNode(exp, '\f');
        case 'v': exp->_p++; return newNode(exp, '\v');
        case 'a': case 'A': case 'w': case 'W': case 's': case 'S': case 'd': case 'D':
        case 'x': case 'X': case 'c': case 'C': case 'p': case 'P': case 'l': case 'u':
            exp->_p++;
            return charClassNode(exp, c);
        // Balanced text: \m() matches a parenthesis up to the one that closes it, counting nested
        // pairs.
        case 'm': {
            exp->_p++;
            unsigned cb = cur(exp);
            if (!cb) rexError("balanced chars expected");
            exp->_p++;
            unsigned ce = cur(exp);
            if (!ce) rexError("balanced chars expected");
            exp->_p++;
            if (cb == ce) rexError("open/close char can't be the same");
            SQInteger node = newNode(exp, OP_MB);
            exp->_nodes[node].left = cb;
            exp->_nodes[node].right = ce;
            return node;
        }
        // rexError never returns, so this case cannot fall into the next one.
        case 0: rexError("letter expected for argument of escape sequence");
        case 'b':
        case 'B':
            if (!isclass) {
                SQInteger node = newNode(exp, OP_WB);
                exp->_nodes[node].left = c;
                exp->_p++;
                return node;
            }
            [[fallthrough]];
        default:
            exp->_p++;
            return newNode(exp, c);
        }
    }
    unsigned c = cur(exp);
    // Unescaped bytes must be printable ASCII, so bytes above 0x7E are rejected here.
    if (!isPrint(c)) rexError("letter expected");
    exp->_p++;
    return newNode(exp, c);
}

// Members are linked through next, each one held back in first for a step so that a following '-'
// can turn it into a range. For [a-z0], 'a' becomes the low end of the range 'a'..'z' and is never
// linked, and '0' joins after the range.
SQInteger parseClass(SQRex* exp)
{
    SQInteger ret;
    if (cur(exp) == '^') {
        ret = newNode(exp, OP_NCLASS);
        exp->_p++;
    } else {
        ret = newNode(exp, OP_CLASS);
    }
    if (cur(exp) == ']') rexError("empty class");
    SQInteger chain = ret;
    SQInteger first = -1;
    while (cur(exp) != ']') {
        if (cur(exp) == '-' && first != -1) {
            exp->_p++;
            if (cur(exp) == ']') rexError("unfinished range");
            SQInteger r = newNode(exp, OP_RANGE);
            SQInteger low = exp->_nodes[first].type;
            SQInteger high = escapeChar(exp);
            if (high < low) rexError("invalid range");
            exp->_nodes[r].left = low;
            exp->_nodes[r].right = high;
            exp->_nodes[chain].next = r;
            chain = r;
            first = -1;
        } else {
            if (first != -1) {
                exp->_nodes[chain].next = first;
                chain = first;
            }
            first = charNode(exp, true);
        }
    }
    if (first != -1) exp->_nodes[chain].next = first;
    // The members hang off the class node's left.
    exp->_nodes[ret].left = exp->_nodes[ret].next;
    exp->_nodes[ret].next = -1;
    return ret;
}

// Reads up to ten decimal digits; the caller keeps the low 16 bits, the width of one packed bound.
SQInteger parseNumber(SQRex* exp)
{
    SQInteger ret = cur(exp) - '0';
    int digits = 1;
    exp->_p++;
    while (isDigit(cur(exp))) {
        if (++digits > 10) rexError("overflow in numeric constant");
        ret = ret * 10 + (cur(exp) - '0');
        exp->_p++;
    }
    return ret;
}

SQInteger parseList(SQRex* exp);

// One atom with its optional quantifier.
SQInteger parseAtom(SQRex* exp)
{
    SQInteger ret = -1;
    switch (cur(exp)) {
    case '(': {
        exp->_p++;
        SQInteger expr;
        if (cur(exp) == '?') {
            exp->_p++;
            expect(exp, ':');
            expr = newNode(exp, OP_NOCAPEXPR);
        } else {
            expr = newNode(exp, OP_EXPR);
        }
        // Only groups count towards the nesting limit, since only they recurse through parseList.
        if (++exp->_depth > kMaxNesting) rexError("expression nested too deeply");
        SQInteger body = parseList(exp);
        --exp->_depth;
        exp->_nodes[expr].left = body;
        ret = expr;
        expect(exp, ')');
        break;
    }
    case '[':
        exp->_p++;
        ret = parseClass(exp);
        expect(exp, ']');
        break;
    case '$':
        exp->_p++;
        ret = newNode(exp, OP_EOL);
        break;
    case '.':
        exp->_p++;
        ret = newNode(exp, OP_DOT);
        break;
    default:
        ret = charNode(exp, false);
        break;
    }

    bool isgreedy = false;
    SQInteger p0 = 0, p1 = 0;
    switch (cur(exp)) {
    case '*': p0 = 0; p1 = kUnbounded; exp->_p++; isgreedy = true; break;
    case '+': p0 = 1; p1 = kUnbounded; exp->_p++; isgreedy = true; break;
    // All the quantifiers become one repetition node with a lower and an upper bound.
    case '?': p0 = 0; p1 = 1; exp->_p++; isgreedy = true; break;
    case '{':
        exp->_p++;
        if (!isDigit(cur(exp))) rexError("number expected");
        p0 = parseNumber(exp) & 0xFFFF;
        switch (cur(exp)) {
        case '}':
            p1 = p0;
            exp->_p++;
            break;
        case ',':
            exp->_p++;
            p1 = kUnbounded;
            if (isDigit(cur(exp))) p1 = parseNumber(exp) & 0xFFFF;
            expect(exp, '}');
            break;
        default:
            rexError(", or } expected");
        }
        isgreedy = true;
        break;
    default:
        break;
    }
    if (isgreedy) {
        SQInteger nnode = newNode(exp, OP_GREEDY);
        exp->_nodes[nnode].left = ret;
        // Example: {2,5} packs to (2 << 16) | 5 = 131077, and matchGreedy unpacks both halves.
        exp->_nodes[nnode].right = (p0 << 16) | p1;
        ret = nnode;
    }
    return ret;
}

// A chain of elements up to '|', ')', a second quantifier or the end of the pattern.
SQInteger parseChain(SQRex* exp)
{
    SQInteger first = parseAtom(exp);
    SQInteger last = first;
    for (;;) {
        unsigned c = cur(exp);
        // A '*' or '+' right after a quantified atom ends the chain unconsumed. Compiling then
        // fails: with unexpected character at the top level, or by expecting ')' inside a group.
        if (c == '|' || c == ')' || c == '*' || c == '+' || c == 0) break;
        SQInteger n = parseAtom(exp);
        exp->_nodes[last].next = n;
        last = n;
    }
    return first;
}

// A list: an optional '^', a chain, and alternatives after '|'. The right side of an alternation is
// itself a list; it is built iteratively so that long alternations do not recurse.
SQInteger parseList(SQRex* exp)
{
    SQInteger result = -1;
    SQInteger pendingOr = -1; // alternation whose right side is still to be filled
    for (;;) {
        SQInteger ret = -1;
        // '^' is recognised only at the start of an alternative.
        if (cur(exp) == '^') {
            exp->_p++;
            ret = newNode(exp, OP_BOL);
        }
        SQInteger e = parseChain(exp);
        if (ret != -1) exp->_nodes[ret].next = e;
        else ret = e;

        SQInteger item = ret;
        bool more = false;
        if (cur(exp) == '|') {
            exp->_p++;
            item = newNode(exp, OP_OR);
            exp->_nodes[item].left = ret;
            more = true;
        }
        if (pendingOr != -1) exp->_nodes[pendingOr].right = item;
        else result = item;
        if (!more) break;
        pendingOr = item;
    }
    return result;
}

// l and u have no negated forms; \L and \U compile to the literal letters.
bool matchCClass(SQInteger cclass, unsigned c)
{
    switch (cclass) {
    case 'a': return isAlpha(c);
    case 'A': return !isAlpha(c);
    case 'w': return isAlnum(c) || c == '_';
    case 'W': return !isAlnum(c) && c != '_';
    case 's': return isSpace(c);
    case 'S': return !isSpace(c);
    case 'd': return isDigit(c);
    case 'D': return !isDigit(c);
    case 'x': return isXDigit(c);
    case 'X': return !isXDigit(c);
    case 'c': return isCntrl(c);
    case 'C': return !isCntrl(c);
    case 'p': return isPunct(c);
    case 'P': return !isPunct(c);
    case 'l': return isLower(c);
    case 'u': return isUpper(c);
    default: return false;
    }
}

// Walks the member chain and stops at the first member that admits c; a literal member compares
// its type with the byte.
bool matchClass(const SQRex* exp, const SQRexNode* node, unsigned c)
{
    for (;;) {
        switch (node->type) {
        case OP_RANGE:
            if (static_cast<SQInteger>(c) >= node->left && static_cast<SQInteger>(c) <= node->right) return true;
            break;
        case OP_CCLASS:
            if (matchCClass(node->left, c)) return true;
            break;
        default:
            if (static_cast<SQInteger>(c) == node->type) return true;
        }
        if (node->next == -1) return false;
        node = &exp->_nodes[node->next];
    }
}

inline bool spaceAt(const SQRex* exp, const SQChar* p)
{
    return p < exp->_eol && isSpace(static_cast<unsigned char>(*p));
}

// True when n lies within the bounds; with no upper limit, any n from p0 up counts.
inline bool greedyDone(SQInteger p0, SQInteger p1, SQInteger n)
{
    return (p0 == p1 && p0 == n) || (n >= p0 && p1 == kUnbounded) || (n >= p0 && n <= p1);
}

const SQChar* matchNode(SQRex* exp, const SQRexNode* node, const SQChar* str, const SQRexNode* next);

// Matches the chain of an alternative: every node on its own, without a continuation.
const SQChar* matchAlternative(SQRex* exp, SQInteger first, const SQChar* str)
{
    // Because alternatives get no continuation, a repetition inside one never checks what follows
    // the alternation.
    for (SQInteger n = first; n != -1 && str; n = exp->_nodes[n].next) str = matchNode(exp, &exp->_nodes[n], str, nullptr);
    return str;
}

// Matches a chain of nodes starting at index first; the last one gets the given continuation.
const SQChar* matchChain(SQRex* exp, SQInteger first, const SQChar* str, const SQRexNode* next)
{
    const SQRexNode* n = &exp->_nodes[first];
    for (;;) {
        const SQRexNode* subnext = n->next != -1 ? &exp->_nodes[n->next] : next;
        str = matchNode(exp, n, str, subnext);
        if (!str || n->next == -1) return str;
        n = &exp->_nodes[n->next];
    }
}

// Matches the operand repeatedly without backtracking. After each round it tries the node after
// the repetition, and it stops as soon as that node matches and the count is within bounds.
// Searching a*ab in aaab: at 0, a* stops after one a because an a follows it, and then b fails on
// an a; at 1 the same stop leaves aab matched.
const SQChar* matchGreedy(SQRex* exp, const SQRexNode* node, const SQChar* str, const SQRexNode* next)
{
    const SQInteger p0 = (node->right >> 16) & 0xFFFF;
    const SQInteger p1 = node->right & 0xFFFF;
    // The stop node is the next node in the repetition's own chain, or the continuation handed
    // down when the repetition ends its chain.
    const SQRexNode* greedystop = node->next != -1 ? &exp->_nodes[node->next] : next;
    SQInteger nmatches = 0;
    const SQChar* s = str;
    const SQChar* good = str;

    while (nmatches == kUnbounded || nmatches < p1) {
        const SQChar* before = s;
        const SQInteger subexpBefore = exp->_currsubexp;
        s = matchNode(exp, &exp->_nodes[node->left], s, greedystop);
        if (!s) break;
        nmatches++;
        good = s;
        bool stopMatched = false;
        if (greedystop) {
            // A following repetition that accepts zero matches would always stop us: skip the test.
            if (greedystop->type != OP_GREEDY || ((greedystop->right >> 16) & 0xFFFF) != 0) {
                const SQRexNode* gnext = nullptr;
                if (greedystop->next != -1) gnext = &exp->_nodes[greedystop->next];
                else if (next && next->next != -1) gnext = &exp->_nodes[next->next];
                if (matchNode(exp, greedystop, s, gnext)) {
                    stopMatched = true;
                    if (greedyDone(p0, p1, nmatches)) break;
                }
            }
        }
        if (s >= exp->_eol) break;
        if (s == before && exp->_currsubexp == subexpBefore) {
            // The repetition matched empty text and left nothing changed: every further round
            // gives the same outcome, so only the count moves on. Jump to where the loop would end.
            while (nmatches == kUnbounded || nmatches < p1) {
                if (!stopMatched) {
                    // With no stop to wait for, the count runs to p1. An unbounded repetition gets
                    // a count past 0xFFFF, which greedyDone accepts once it is at least p0.
                    nmatches = p1 == kUnbounded ? kUnbounded + 1 : p1;
                    break;
                }
                nmatches++;
                if (greedyDone(p0, p1, nmatches)) break;
            }
            break;
        }
    }
    // A count below p0 fails the repetition; otherwise the end of the last successful round is
    // returned, or str after zero rounds.
    if (greedyDone(p0, p1, nmatches)) return good;
    return nullptr;
}

// Returns the position just past what node matched at str, or null. next is what must follow, and
// repetitions use it to decide where to stop.
const SQChar* matchNodeImpl(SQRex* exp, const SQRexNode* node, const SQChar* str, const SQRexNode* next)
{
    const SQInteger type = node->type;
    switch (type) {
    case OP_GREEDY:
        return matchGreedy(exp, node, str, next);
    case OP_OR:
        for (;;) {
            // The first alternative that matches wins, even if what follows the alternation then
            // fails.
            const SQChar* asd = matchAlternative(exp, node->left, str);
            if (asd) return asd;
            const SQRexNode* right = &exp->_nodes[node->right];
            // An OR on the right side with no next is the nested rest of the alternation built by
            // parseList; looping over it keeps long alternations from deepening the recursion.
            if (right->type == OP_OR && right->next == -1) {
                node = right; // the rest of the alternation, without recursing
                continue;
            }
            return matchAlternative(exp, node->right, str);
        }
    case OP_EXPR:
    case OP_NOCAPEXPR: {
        SQInteger capture = -1;
        // A group records a capture only when it is the next one to open, so captures fill in
        // numbering order; on failure the capture is cleared again.
        if (type != OP_NOCAPEXPR && node->right == exp->_currsubexp) {
            capture = exp->_currsubexp;
            exp->_matches[capture].begin = str;
            exp->_currsubexp++;
        }
        SQInteger tempcap = exp->_currsubexp;
        const SQChar* end = matchChain(exp, node->left, str, next);
        if (!end) {
            if (capture != -1) {
                exp->_matches[capture].begin = nullptr;
                exp->_matches[capture].len = 0;
            }
            return nullptr;
        }
        exp->_currsubexp = tempcap;
        if (capture != -1) exp->_matches[capture].len = end - exp->_matches[capture].begin;
        return end;
    }
    case OP_WB: {
        // A boundary is the start before a non-space, the end after a non-space, a non-space byte
        // followed by a space, or a space followed by a non-space; spaces are the only separators.
        const bool boundary = (str == exp->_bol && !spaceAt(exp, str)) ||
                              (str == exp->_eol && str > exp->_bol && !spaceAt(exp, str - 1)) ||
                              (!spaceAt(exp, str) && spaceAt(exp, str + 1)) ||
                              (spaceAt(exp, str) && !spaceAt(exp, str + 1));
        // Zero width: \b returns str unchanged at a boundary, and \B does so away from one.
        if (boundary) return node->left == 'b' ? str : nullptr;
        return node->left == 'b' ? nullptr : str;
    }
    case OP_BOL:
        return str == exp->_bol ? str : nullptr;
    case OP_EOL:
        return str == exp->_eol ? str : nullptr;
    case OP_DOT:
        // Any byte, newline included.
        if (str >= exp->_eol) return nullptr;
        return str + 1;
    case OP_NCLASS:
    case OP_CLASS: {
        if (str >= exp->_eol) return nullptr;
        bool hit = matchClass(exp, &exp->_nodes[node->left], static_cast<unsigned char>(*str));
        // A class needs a member to hit, and a negated class needs a miss.
        if (hit == (type == OP_CLASS)) return str + 1;
        return nullptr;
    }
    case OP_CCLASS:
        if (str >= exp->_eol) return nullptr;
        if (matchCClass(node->left, static_cast<unsigned char>(*str))) return str + 1;
        return nullptr;
    case OP_MB: {
        if (str >= exp->_eol) return nullptr;
        const SQInteger cb = node->left;
        const SQInteger ce = node->right;
        if (static_cast<unsigned char>(*str) != cb) return nullptr;
        // Example: \m() on (a(b))c counts 1, 2, 1, 0 and returns the position of c; text that
        // never balances gives no match.
        SQInteger depth = 1;
        while (++str < exp->_eol) {
            const SQInteger c = static_cast<unsigned char>(*str);
            if (c == ce) {
                if (--depth == 0) return str + 1;
            } else if (c == cb) {
                depth++;
            }
        }
        return nullptr;
    }
    default: // literal byte
        if (str >= exp->_eol) return nullptr;
        if (static_cast<unsigned char>(*str) != type) return nullptr;
        return str + 1;
    }
}

const SQChar* matchNode(SQRex* exp, const SQRexNode* node, const SQChar* str, const SQRexNode* next)
{
    // A match that would recurse past kMaxMatchDepth counts as a failed match, not an error.
    if (exp->_depth >= kMaxMatchDepth) return nullptr; // too deep to follow: no match
    exp->_depth++;
    const SQChar* r = matchNodeImpl(exp, node, str, next);
    exp->_depth--;
    return r;
}

void clearMatches(SQRex* exp)
{
    // Cleared captures have a null begin and zero length.
    std::memset(exp->_matches, 0, exp->_nsubexpr * sizeof(SQRexMatch));
}

} // namespace

extern "C" {

// Node 0 is an outer group around the whole pattern, so capture 0 is the whole match and (a)(b)
// has three captures. On any error the message goes to *error if given, the block is freed and
// null is returned.
SQRex* sqstd_rex_compile(const SQChar* pattern, const SQChar** error)
{
    SQRex* exp = static_cast<SQRex*>(SQ_MALLOC(sizeof(SQRex)));
    exp->_eol = exp->_bol = nullptr;
    exp->_p = pattern;
    // Node storage starts at the pattern's length, at least one, and doubles from there.
    exp->_nallocated = static_cast<SQInteger>(std::strlen(pattern));
    if (exp->_nallocated < 1) exp->_nallocated = 1;
    exp->_nodes = static_cast<SQRexNode*>(SQ_MALLOC(exp->_nallocated * sizeof(SQRexNode)));
    exp->_nsize = 0;
    exp->_matches = nullptr;
    exp->_nsubexpr = 0;
    exp->_currsubexp = 0;
    exp->_depth = 0;
    exp->_error = error;
    try {
        exp->_first = newNode(exp, OP_EXPR);
        SQInteger res = parseList(exp);
        exp->_nodes[exp->_first].left = res;
        // Text left over, such as an unmatched ')', is an error.
        if (*exp->_p != '\0') rexError("unexpected character");
    } catch (const CompileError& e) {
        if (error) *error = e.message;
        sqstd_rex_free(exp);
        return nullptr;
    }
    // Capture storage is made only once the count is known, after the whole pattern has parsed.
    exp->_matches = static_cast<SQRexMatch*>(SQ_MALLOC(exp->_nsubexpr * sizeof(SQRexMatch)));
    clearMatches(exp);
    exp->_depth = 0;
    return exp;
}

void sqstd_rex_free(SQRex* exp)
{
    // Null is accepted; the sizes passed match those the blocks were allocated with.
    if (!exp) return;
    if (exp->_nodes) SQ_FREE(exp->_nodes, exp->_nallocated * sizeof(SQRexNode));
    if (exp->_matches) SQ_FREE(exp->_matches, exp->_nsubexpr * sizeof(SQRexMatch));
    SQ_FREE(exp, sizeof(SQRex));
}

SQBool sqstd_rex_match(SQRex* exp, const SQChar* text)
{
    exp->_bol = text;
    exp->_eol = text + std::strlen(text);
    exp->_currsubexp = 0;
    exp->_depth = 0;
    clearMatches(exp);
    // Anchored at both ends: node 0 must match from the start of the text and end exactly at its
    // terminator.
    const SQChar* res = matchNode(exp, exp->_nodes, text, nullptr);
    return (res != nullptr && res == exp->_eol) ? SQTrue : SQFalse;
}

// Tries each start from text_begin onward until one matches, so the leftmost match wins and the
// captures refer to it. An empty range finds nothing.
SQBool sqstd_rex_searchrange(SQRex* exp, const SQChar* text_begin, const SQChar* text_end,
                             const SQChar** out_begin, const SQChar** out_end)
{
    if (text_begin >= text_end) return SQFalse;
    clearMatches(exp);
    exp->_bol = text_begin;
    exp->_eol = text_end;
    exp->_depth = 0;
    const SQChar* cur = nullptr;
    do {
        cur = text_begin;
        SQInteger node = exp->_first;
        // The walk follows node 0's chain with no continuation, resetting the capture counter
        // before each node.
        while (node != -1) {
            exp->_currsubexp = 0;
            cur = matchNode(exp, &exp->_nodes[node], cur, nullptr);
            if (!cur) break;
            node = exp->_nodes[node].next;
        }
        text_begin++;
    } while (cur == nullptr && text_begin != text_end);

    if (cur == nullptr) return SQFalse;
    // The loop stepped once past the successful start; this steps back to it.
    --text_begin;
    if (out_begin) *out_begin = text_begin;
    if (out_end) *out_end = cur;
    return SQTrue;
}

SQBool sqstd_rex_search(SQRex* exp, const SQChar* text, const SQChar** out_begin, const SQChar** out_end)
{
    // The text runs to its terminating zero byte.
    return sqstd_rex_searchrange(exp, text, text + std::strlen(text), out_begin, out_end);
}

SQInteger sqstd_rex_getsubexpcount(SQRex* exp) { return exp->_nsubexpr; }

SQBool sqstd_rex_getsubexp(SQRex* exp, SQInteger n, SQRexMatch* subexp)
{
    // Numbers from 0 up to the count minus one are valid; 0 is the whole match.
    if (n < 0 || n >= exp->_nsubexpr) return SQFalse;
    *subexp = exp->_matches[n];
    return SQTrue;
}

} // extern "C"
