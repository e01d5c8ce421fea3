/*
 * A self-contained value tree in which each `basic_qzpackvalue` holds a kind tag and a union
 * payload. Hashes, arrays and strings live on the heap through `create`/`release` with the
 * allocator template, while integers and doubles sit inline. Copying makes a deep copy, moving
 * leaves the source null, and assignment takes its argument by value and swaps. The iterators
 * carry both a hash and an array position and choose one by the parent's current kind, so the
 * parent must not change kind while they are in use. `QZPackRef` lets a braced list decide between
 * hash and array and move temporaries rather than copy them.
 */
#pragma once

// The universal value of data files, preferences and savegames: a tree of nulls, hashes (string keys in
// byte order), arrays, strings, 32-bit integers and doubles. Header-only.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace bkf {

namespace detail {

/// The kind of a value; the numbers are also the type bytes of the binary dictionary.
enum class QZPackValueType : std::uint8_t
{
    // The kind constructor accepts only the range Null to Double; any other tag becomes Null.
    Null = 1,
    Hash = 2,
    Array = 3,
    String = 4,
    Integer = 5,
    Double = 6,
};

/// Writes `value` as decimal text into `target`, replacing its contents.
inline void int_to_string(std::string& target, std::uint64_t value)
{
    // Twenty digits are enough for the largest 64-bit unsigned value.
    char digits[20];
    std::size_t count = 0;
    // A do-while loop, so the value 0 still writes one digit, "0".
    do
    {
        // Digits are stored least significant first, so 407 gives '7', '0', '4'.
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    // The reverse iterators read the digits back from the last one stored down to the first, so
    // 407 becomes "407".
    target.assign(std::make_reverse_iterator(digits + count), std::make_reverse_iterator(digits));
}

// Declared ahead so that the iterator can befriend it; `key()` reads the iterator's private parent
// pointer and hash position.
template<typename IteratorType>
class HashIteratorValue;

/// Iterates the member values of a hash (key order) or the elements of an array. `ValueType` is the
/// value type or its const form.
template<typename ValueType>
class QZPackValueIterator
{
    using Plain = std::remove_const_t<ValueType>;
    using ArrayIt = std::conditional_t<std::is_const<ValueType>::value, typename Plain::array_t::const_iterator,
                                       typename Plain::array_t::iterator>;
    using HashIt = std::conditional_t<std::is_const<ValueType>::value, typename Plain::hash_t::const_iterator,
                                      typename Plain::hash_t::iterator>;

    template<typename>
    friend class HashIteratorValue;
    // Lets `makeIterator` in the value class set the private hash or array position.
    friend Plain;

public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Plain;
    using difference_type = std::ptrdiff_t;
    using pointer = ValueType*;
    using reference = ValueType&;

    QZPackValueIterator() = default;
    explicit QZPackValueIterator(ValueType* value) : m_value(value) {}

    // Dereferencing dispatches on the parent's kind at this moment and throws
    // std::invalid_argument for a null parent pointer and for every kind other than hash and
    // array.
    reference operator*() const
    {
        if (m_value != nullptr)
        {
            if (m_value->isHash())
                return m_hashIt->second;
            if (m_value->isArray())
                return *m_arrayIt;
        }
        throw std::invalid_argument("cannot get value");
    }
    pointer operator->() const { return &**this; }

    // On a kind other than hash or array, incrementing does nothing.
    QZPackValueIterator& operator++()
    {
        if (m_value != nullptr)
        {
            if (m_value->isHash())
                ++m_hashIt;
            else if (m_value->isArray())
                ++m_arrayIt;
        }
        return *this;
    }
    QZPackValueIterator operator++(int)
    {
        QZPackValueIterator old = *this;
        ++*this;
        return old;
    }

    // Only the left operand's parent kind is consulted. For a null parent the two always compare
    // equal, so a loop over a null value runs zero times.
    friend bool operator==(const QZPackValueIterator& l, const QZPackValueIterator& r)
    {
        if (l.m_value == nullptr || l.m_value->isNull())
            return true;
        if (l.m_value->isHash())
            return l.m_hashIt == r.m_hashIt;
        if (l.m_value->isArray())
            return l.m_arrayIt == r.m_arrayIt;
        return false;
    }
    friend bool operator!=(const QZPackValueIterator& l, const QZPackValueIterator& r) { return !(l == r); }

private:
    // Only one of the two positions is meaningful, the one `makeIterator` set for the parent's
    // kind.
    ValueType* m_value{nullptr};
    ArrayIt m_arrayIt{};
    HashIt m_hashIt{};
};

/// One entry of a key/value range: the member or element, with its key (array elements have their index
/// as decimal text).
template<typename IteratorType>
class HashIteratorValue
{
public:
    using reference = typename IteratorType::reference;

    // Wraps a value iterator and counts steps so that array elements can report their index as a
    // key.
    explicit HashIteratorValue(IteratorType it) : m_it(std::move(it)) {}

    // Dereferencing returns the entry itself, so a range-for over `HashIterator(v)` yields objects
    // with `key()` and `value()`.
    HashIteratorValue& operator*() { return *this; }
    const HashIteratorValue& operator*() const { return *this; }

    // The step count advances together with the iterator; it is the array index that `key()`
    // converts.
    HashIteratorValue& operator++()
    {
        ++m_it;
        ++m_arrayIndex;
        return *this;
    }

    // Only hash positions are compared. For an array both ends hold default hash iterators, so
    // they compare equal and the range is empty.
    friend bool operator==(const HashIteratorValue& l, const HashIteratorValue& r)
    {
        return l.hashPosition() == r.hashPosition();
    }
    friend bool operator!=(const HashIteratorValue& l, const HashIteratorValue& r) { return !(l == r); }

    // For a hash this is the member's key; for an array it is the step count as decimal text;
    // otherwise it is an empty string that lives as long as the entry.
    const std::string& key() const
    {
        const auto* value = m_it.m_value;
        if (value != nullptr && value->isHash())
            return m_it.m_hashIt->first;
        if (value != nullptr && value->isArray())
        {
            // The text is rebuilt only when the index has moved since the last call. It starts as
            // "0" with the last index 0, so index 0 needs no conversion, and after two steps it
            // becomes "2".
            if (m_arrayIndex != m_arrayIndexLast)
            {
                int_to_string(m_arrayIndexText, m_arrayIndex);
                m_arrayIndexLast = m_arrayIndex;
            }
            return m_arrayIndexText;
        }
        return m_emptyKey;
    }

    // Reads through the wrapped iterator and throws as its dereference does.
    reference value() const { return *m_it; }

private:
    const auto& hashPosition() const { return m_it.m_hashIt; }

    IteratorType m_it;
    // Counts increments from `begin()`, whatever the parent's kind.
    std::uint64_t m_arrayIndex{0};
    // Mutable, so the cached text can be refreshed inside the const `key()`.
    mutable std::uint64_t m_arrayIndexLast{0};
    mutable std::string m_arrayIndexText{"0"};
    std::string m_emptyKey;
};

/// A key/value range over one value: the members of a hash in key order; empty for every other kind.
/// The value must outlive the range.
template<typename IteratorType>
class HashIterator
{
public:
    using value_reference = typename IteratorType::reference;

    // Keeps a pointer to the value; `begin`/`end` ask the value for fresh iterators at each call.
    explicit HashIterator(value_reference value) : m_value(&value) {}

    HashIteratorValue<IteratorType> begin() const { return HashIteratorValue<IteratorType>(m_value->begin()); }
    HashIteratorValue<IteratorType> end() const { return HashIteratorValue<IteratorType>(m_value->end()); }

private:
    typename IteratorType::pointer m_value;
};

// `HashIterator(v)` on a const value picks the const iterator and on a non-const value the mutable
// one.
template<typename ValueType>
HashIterator(ValueType&) -> HashIterator<QZPackValueIterator<ValueType>>;

/// One element of an initializer list: a temporary value it owns, or a reference to an existing value.
template<typename ValueType>
class QZPackRef
{
public:
    // An rvalue value is moved into the element, which then owns it.
    QZPackRef(ValueType&& value) : m_owned(std::move(value)), m_isOwned(true) {}
    // An lvalue is kept by pointer; nothing is copied until `consume`.
    QZPackRef(const ValueType& value) : m_ref(&value), m_isOwned(false) {}
    QZPackRef(ValueType& value) : m_ref(&value), m_isOwned(false) {}
    // A nested brace list becomes an owned value, built by the value's own initializer-list
    // constructor.
    QZPackRef(std::initializer_list<QZPackRef> init) : m_owned(init), m_isOwned(true) {}
    // Anything the value can be built from, such as 3, "text" or 2.5, becomes an owned value.
    template<typename... Args, typename = std::enable_if_t<std::is_constructible<ValueType, Args...>::value>>
    QZPackRef(Args&&... args) : m_owned(std::forward<Args>(args)...), m_isOwned(true)
    {
    }

    // Elements are only ever read in place inside the initializer list, so copying and moving are
    // refused.
    QZPackRef(const QZPackRef&) = delete;
    QZPackRef(QZPackRef&&) = delete;
    QZPackRef& operator=(const QZPackRef&) = delete;
    QZPackRef& operator=(QZPackRef&&) = delete;
    ~QZPackRef() = default;

    /// Moves an owned temporary out (leaving it null) or copies the referenced value.
    ValueType consume() const
    {
        // Moves out of the mutable member even through const, because initializer-list elements
        // are const. The element is left null, so a second `consume` would give null.
        if (m_isOwned)
            return std::move(m_owned);
        return *m_ref;
    }

    const ValueType& operator*() const { return m_isOwned ? m_owned : *m_ref; }
    const ValueType* operator->() const { return &**this; }
    bool isOwned() const { return m_isOwned; }

private:
    // Mutable so that `consume` can move from a const list element.
    mutable ValueType m_owned;
    const ValueType* m_ref{nullptr};
    bool m_isOwned;
};

} // namespace detail

/// The universal value. Its one instance is `bkf::QZPackValue`.
template<template<typename...> class ArrayType = std::vector, class StringType = std::string,
         template<typename...> class ObjectType = std::map, template<typename> class AllocatorType = std::allocator>
class basic_qzpackvalue
{
public:
    using value_t = detail::QZPackValueType;
    using string_t = StringType;
    using array_t = ArrayType<basic_qzpackvalue, AllocatorType<basic_qzpackvalue>>;
    using hash_t = ObjectType<StringType, basic_qzpackvalue, std::less<>,
                              AllocatorType<std::pair<const StringType, basic_qzpackvalue>>>;
    using iterator = detail::QZPackValueIterator<basic_qzpackvalue>;
    using const_iterator = detail::QZPackValueIterator<const basic_qzpackvalue>;
    using initializer_list_t = std::initializer_list<detail::QZPackRef<basic_qzpackvalue>>;
    using size_type = std::size_t;

    /// The payload; which member is live depends on the kind.
    union qzpackvalue_value
    {
        // The pointer members are owned by the enclosing value, and its kind tag says which member
        // is live.
        hash_t* hash;
        array_t* array;
        string_t* string;
        std::int32_t integer;
        double number;

        // The default payload is a null hash pointer, which `destroy` never touches for the Null
        // kind.
        qzpackvalue_value() : hash(nullptr) {}
        qzpackvalue_value(std::int32_t v) : integer(v) {}
        qzpackvalue_value(double v) : number(v) {}
        // The string and container constructors copy or move their argument into a new heap
        // object.
        qzpackvalue_value(const string_t& v) : string(create<string_t>(v)) {}
        qzpackvalue_value(string_t&& v) : string(create<string_t>(std::move(v))) {}
        qzpackvalue_value(const hash_t& v) : hash(create<hash_t>(v)) {}
        qzpackvalue_value(const array_t& v) : array(create<array_t>(v)) {}

        /// The payload of an empty value of the kind.
        qzpackvalue_value(value_t kind)
        {
            // Null and Double both take the default branch, so a Null payload is 0.0 and nothing
            // is allocated.
            switch (kind)
            {
            case value_t::Hash:
                hash = create<hash_t>();
                break;
            case value_t::Array:
                array = create<array_t>();
                break;
            case value_t::String:
                string = create<string_t>();
                break;
            case value_t::Integer:
                integer = 0;
                break;
            default:
                number = 0.0;
                break;
            }
        }

        // Frees only the heap kinds and must be given the kind of the live member; integers,
        // doubles and null need nothing.
        void destroy(value_t kind) noexcept
        {
            switch (kind)
            {
            case value_t::Hash:
                release(hash);
                break;
            case value_t::Array:
                release(array);
                break;
            case value_t::String:
                release(string);
                break;
            default:
                break;
            }
        }
    };

    // Construction, copy and assignment.

    basic_qzpackvalue() noexcept = default;
    basic_qzpackvalue(std::nullptr_t) noexcept {}
    basic_qzpackvalue(int value) noexcept : m_type(value_t::Integer), m_value(static_cast<std::int32_t>(value)) {}
    // There is no boolean kind: true is stored as integer 1 and false as 0.
    basic_qzpackvalue(bool value) noexcept : m_type(value_t::Integer), m_value(static_cast<std::int32_t>(value ? 1 : 0))
    {
    }
    // A float is widened and kept as a double.
    basic_qzpackvalue(float value) noexcept : m_type(value_t::Double), m_value(static_cast<double>(value)) {}
    basic_qzpackvalue(double value) noexcept : m_type(value_t::Double), m_value(value) {}
    basic_qzpackvalue(const string_t& value) : m_type(value_t::String), m_value(value) {}
    basic_qzpackvalue(string_t&& value) : m_type(value_t::String), m_value(std::move(value)) {}
    basic_qzpackvalue(const char* value) : m_type(value_t::String), m_value(string_t(value)) {}
    /// An empty value of the kind: an empty hash, array or string, the integer 0, the double 0.0 or null.
    explicit basic_qzpackvalue(value_t kind) : m_type(kind), m_value(kind)
    {
        // A tag such as 9 already took the payload's default branch, which allocates nothing, so
        // retagging it as Null loses no memory.
        if (kind < value_t::Null || kind > value_t::Double)
            m_type = value_t::Null;
    }

    /// A hash when every element is a key/value pair (a two-element array whose first element is a string;
    /// the first of duplicate keys is kept), otherwise an array of all elements. An empty list is a hash.
    basic_qzpackvalue(initializer_list_t init)
    {
        // The first pass decides the shape. For example, {{"a",1},{"b",2}} becomes a hash; {"a",1}
        // becomes the array ["a",1] because its elements are not pairs; and {{"a",1},3} becomes an
        // array of the pair and 3.
        bool isHash = true;
        for (const auto& element : init)
        {
            if (!isPair(*element))
            {
                isHash = false;
                break;
            }
        }
        if (isHash)
        {
            basic_qzpackvalue result(value_t::Hash);
            for (const auto& element : init)
            {
                // An owned pair is taken apart by moving its key string and its value into the
                // hash, not by copying them.
                if (element.isOwned())
                {
                    basic_qzpackvalue pair = element.consume();
                    auto& items = *pair.m_value.array;
                    result.m_value.hash->emplace(std::move(*items[0].m_value.string), std::move(items[1]));
                }
                else
                {
                    // A referenced pair is left intact and its key and value are copied.
                    const auto& items = *element->m_value.array;
                    result.m_value.hash->emplace(*items[0].m_value.string, items[1]);
                }
            }
            // `*this` starts null, so after the swap the temporary's destructor has nothing to
            // free.
            swap(result);
        }
        else
        {
            basic_qzpackvalue result(value_t::Array);
            result.m_value.array->reserve(init.size());
            // Owned elements are moved in and referenced ones are copied.
            for (const auto& element : init)
                result.m_value.array->push_back(element.consume());
            swap(result);
        }
    }

    // Heap kinds are copied deeply into new objects; integers, doubles and null copy the union as
    // it is.
    basic_qzpackvalue(const basic_qzpackvalue& other) : m_type(other.m_type)
    {
        switch (m_type)
        {
        case value_t::Hash:
            // The member payload was default-constructed as a null pointer, so overwriting it
            // loses nothing.
            m_value = qzpackvalue_value(*other.m_value.hash);
            break;
        case value_t::Array:
            m_value = qzpackvalue_value(*other.m_value.array);
            break;
        case value_t::String:
            m_value = qzpackvalue_value(*other.m_value.string);
            break;
        default:
            m_value = other.m_value;
            break;
        }
    }

    // Takes over the pointer and leaves the source Null with a null payload, so its destructor
    // frees nothing.
    basic_qzpackvalue(basic_qzpackvalue&& other) noexcept : m_type(other.m_type), m_value(other.m_value)
    {
        other.m_type = value_t::Null;
        other.m_value = qzpackvalue_value();
    }

    /// Copy and move assignment. Taking the source by value makes `v = v["a"]` safe.
    basic_qzpackvalue& operator=(basic_qzpackvalue other) noexcept
    {
        // `other` is already a copy (or a moved value) made before the swap, so the old tree is
        // freed only when `other` goes out of scope.
        swap(other);
        return *this;
    }

    // Frees the heap payload that matches the current tag.
    ~basic_qzpackvalue() { m_value.destroy(m_type); }

    void swap(basic_qzpackvalue& other) noexcept
    {
        std::swap(m_type, other.m_type);
        std::swap(m_value, other.m_value);
    }

    // Kind tests.

    value_t type() const noexcept { return m_type; }
    bool isNull() const noexcept { return m_type == value_t::Null; }
    bool isHash() const noexcept { return m_type == value_t::Hash; }
    bool isArray() const noexcept { return m_type == value_t::Array; }
    bool isString() const noexcept { return m_type == value_t::String; }
    bool isInteger() const noexcept { return m_type == value_t::Integer; }
    bool isDouble() const noexcept { return m_type == value_t::Double; }

    // Conversions; none throws.

    /// The integer; a double truncated toward zero (saturated to the int range, NaN gives 0); else 0.
    int getInt() const noexcept
    {
        // For example, 3.9 gives 3, -3.9 gives -3, 1e10 gives the int maximum, and a string gives
        // 0.
        if (isInteger())
            return m_value.integer;
        if (isDouble())
        {
            const double d = m_value.number;
            if (std::isnan(d))
                return 0;
            // The bounds are tested before the cast because converting an out-of-range double to
            // int is undefined behavior.
            if (d <= static_cast<double>(std::numeric_limits<int>::min()))
                return std::numeric_limits<int>::min();
            if (d >= static_cast<double>(std::numeric_limits<int>::max()))
                return std::numeric_limits<int>::max();
            return static_cast<int>(d);
        }
        return 0;
    }

    double getDouble() const noexcept
    {
        if (isInteger())
            return static_cast<double>(m_value.integer);
        if (isDouble())
            return m_value.number;
        return 0.0;
    }

    // Returns a copy of the string; every other kind gives an empty string.
    string_t getString() const
    {
        if (isString())
            return *m_value.string;
        return string_t();
    }

    /// 0 for null, the member or element count of a hash or array, 1 for the other kinds.
    size_type size() const noexcept
    {
        // For example, a string such as "abc" has size 1, not its length.
        switch (m_type)
        {
        case value_t::Null:
            return 0;
        case value_t::Hash:
            return m_value.hash->size();
        case value_t::Array:
            return m_value.array->size();
        default:
            return 1;
        }
    }

    // Member access.

    /// The member under `key`, inserted as null when missing; a null value first becomes an empty hash.
    basic_qzpackvalue& operator[](const string_t& key)
    {
        // A null value becomes a hash by building one aside, inserting the key and swapping. The
        // reference stays valid because the swap moves only the map pointer, not its nodes.
        if (isNull())
        {
            basic_qzpackvalue hash(value_t::Hash);
            auto& member = (*hash.m_value.hash)[key];
            swap(hash);
            return member;
        }
        // Arrays, strings and numbers refuse string keys with std::logic_error.
        if (!isHash())
            throw std::logic_error("cannot use operator[] with a string argument");
        // one search, whether the key is new or not
        return m_value.hash->try_emplace(key).first->second;
    }
    basic_qzpackvalue& operator[](const char* key) { return (*this)[string_t(key)]; }

    /// A copy of the member under `key` when this is a hash holding it, otherwise null. Never throws
    /// a format error and never inserts.
    basic_qzpackvalue operator[](const string_t& key) const
    {
        // Returns a copy, so reading a large member copies its whole subtree.
        if (isHash())
        {
            auto it = m_value.hash->find(key);
            if (it != m_value.hash->end())
                return it->second;
        }
        return basic_qzpackvalue();
    }
    basic_qzpackvalue operator[](const char* key) const { return (*this)[string_t(key)]; }

    /// The element at `index`. Throws std::logic_error when this is not an array and std::out_of_range
    /// when the index is not below size().
    template<typename Index, typename = std::enable_if_t<std::is_integral<Index>::value>>
    basic_qzpackvalue& operator[](Index index)
    {
        // A negative index becomes the largest size_t value, which `checkIndex` always rejects
        // with std::out_of_range.
        return element(toIndex(index));
    }
    template<typename Index, typename = std::enable_if_t<std::is_integral<Index>::value>>
    const basic_qzpackvalue& operator[](Index index) const
    {
        // The const form reuses the checked lookup through `const_cast`; `element` only returns a
        // reference and modifies nothing.
        return const_cast<basic_qzpackvalue*>(this)->element(toIndex(index));
    }

    /// The element at `index`, bounds-checked.
    const basic_qzpackvalue& at(size_type index) const
    {
        // Throws std::invalid_argument, a kind of std::logic_error, where `operator[]` throws
        // std::logic_error itself.
        if (!isArray())
            throw std::invalid_argument("cannot use at()");
        checkIndex(index);
        return (*m_value.array)[index];
    }

    /// Appends to an array; a null value becomes an array holding just the new element.
    void push_back(basic_qzpackvalue value)
    {
        // Pushing onto null builds a one-element array aside and swaps it in.
        if (isNull())
        {
            basic_qzpackvalue array(value_t::Array);
            array.m_value.array->push_back(std::move(value));
            swap(array);
            return;
        }
        if (!isArray())
            throw std::logic_error("use push_back() with null or array");
        m_value.array->push_back(std::move(value));
    }

    // Iteration.

    iterator begin() { return makeIterator<iterator>(this, true); }
    // For kinds other than hash and array, neither position is set.
    iterator end() { return makeIterator<iterator>(this, false); }
    const_iterator begin() const { return makeIterator<const_iterator>(this, true); }
    const_iterator end() const { return makeIterator<const_iterator>(this, false); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // Text dump.

    friend std::ostream& operator<<(std::ostream& stream, const basic_qzpackvalue& value)
    {
        _dumpValue(stream, value, 0);
        return stream;
    }

    // Each element goes on its own line, indented two spaces per level, so the array [1,2] at
    // depth 0 prints as "[", "  1,", "  2", "]" on four lines, and an empty array prints as "["
    // and "]". String text is written without escaping.
    static void _dumpValue(std::ostream& stream, const basic_qzpackvalue& value, int depth)
    {
        switch (value.m_type)
        {
        case value_t::Hash:
            _dumpHash(stream, value, depth);
            break;
        case value_t::Array:
        {
            stream << '[';
            const auto& items = *value.m_value.array;
            for (size_type i = 0; i < items.size(); ++i)
            {
                stream << std::endl;
                indent(stream, 2 * depth + 2);
                _dumpValue(stream, items[i], depth + 1);
                if (i + 1 < items.size())
                    stream << ',';
            }
            stream << std::endl;
            indent(stream, 2 * depth);
            stream << ']';
            break;
        }
        case value_t::String:
            stream << '"' << *value.m_value.string << '"';
            break;
        case value_t::Integer:
            stream << static_cast<int>(value.m_value.integer);
            break;
        case value_t::Double:
            // Doubles use the stream's current formatting settings.
            stream << value.m_value.number;
            break;
        default:
            stream << "null";
            break;
        }
    }

    static void _dumpHash(std::ostream& stream, const basic_qzpackvalue& value, int depth)
    {
        stream << '{';
        // A value that is not a hash prints as empty braces.
        if (value.isHash())
        {
            const auto& members = *value.m_value.hash;
            // The iterator advances inside the loop body, which is how the code knows whether to
            // add a trailing comma.
            for (auto it = members.begin(); it != members.end();)
            {
                stream << std::endl;
                indent(stream, 2 * depth + 2);
                stream << '"' << it->first << "\": ";
                _dumpValue(stream, it->second, depth + 1);
                if (++it != members.end())
                    stream << ',';
            }
        }
        stream << std::endl;
        indent(stream, 2 * depth);
        stream << '}';
    }

private:
    template<typename>
    friend class detail::QZPackValueIterator;

    // Allocates first, then constructs; if construction throws, the memory is returned and the
    // exception is passed on.
    template<typename T, typename... Args>
    static T* create(Args&&... args)
    {
        using Alloc = AllocatorType<T>;
        using Traits = std::allocator_traits<Alloc>;
        Alloc alloc;
        T* object = Traits::allocate(alloc, 1);
        try
        {
            Traits::construct(alloc, object, std::forward<Args>(args)...);
        }
        catch (...)
        {
            Traits::deallocate(alloc, object, 1);
            throw;
        }
        return object;
    }

    // Must receive a pointer from `create` of the same type, because it destroys the object and
    // deallocates one element.
    template<typename T>
    static void release(T* object) noexcept
    {
        using Alloc = AllocatorType<T>;
        using Traits = std::allocator_traits<Alloc>;
        Alloc alloc;
        Traits::destroy(alloc, object);
        Traits::deallocate(alloc, object, 1);
    }

    static bool isPair(const basic_qzpackvalue& value)
    {
        // ["k", 5] counts as a pair; [5, "k"] and ["k"] do not.
        return value.isArray() && value.m_value.array->size() == 2 && (*value.m_value.array)[0].isString();
    }

    /// A negative index becomes one that no array reaches, so the bounds test refuses it.
    template<typename Index>
    static size_type toIndex(Index index)
    {
        // Unsigned indexes are converted as they are; only signed ones can be negative.
        if constexpr (std::is_signed<Index>::value)
        {
            if (index < 0)
                return std::numeric_limits<size_type>::max();
        }
        return static_cast<size_type>(index);
    }

    void checkIndex(size_type index) const
    {
        if (index >= m_value.array->size())
        {
            string_t text;
            detail::int_to_string(text, index);
            throw std::out_of_range("array index " + text + " is out of range");
        }
    }

    basic_qzpackvalue& element(size_type index)
    {
        if (!isArray())
            throw std::logic_error("This is not an array");
        checkIndex(index);
        return (*m_value.array)[index];
    }

    template<typename It, typename Self>
    static It makeIterator(Self* self, bool atBegin)
    {
        // Sets whichever position fits the value's kind, and the iterator's operations check the
        // same kind.
        It it(self);
        if (self->isHash())
            it.m_hashIt = atBegin ? self->m_value.hash->begin() : self->m_value.hash->end();
        else if (self->isArray())
            it.m_arrayIt = atBegin ? self->m_value.array->begin() : self->m_value.array->end();
        return it;
    }

    static void indent(std::ostream& stream, int count)
    {
        for (int i = 0; i < count; ++i)
            stream.put(' ');
    }

    // Values start as null; the tag decides which payload member `destroy` and the copy
    // constructor read.
    value_t m_type{value_t::Null};
    qzpackvalue_value m_value{};
};

/// The value type the whole system uses.
using QZPackValue = basic_qzpackvalue<std::vector, std::string, std::map, std::allocator>;

} // namespace bkf
