// Builds script values from the fuzzer's bytes through the VM's API (every kind, nesting, cycles by
// back-references, weak references, keys of every kind, delegates) and converts them to value trees,
// which must write and read back as binary dictionaries.
//
// Containers form a tree plus back-references to their ancestors (cycles): a container shared by
// two parents would be converted once per path, and a chain of shared containers doubles the work at
// every level, which is what such data costs and no fault.

#include "services/ScriptValueConverter.h"

#include <bkf/QZPackHashReader.h>
#include <bkf/QZPackHashWriter.h>

#include <squirrel.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <sstream>
#include <vector>

namespace {

class Bytes
{
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    template <typename T>
    T value()
    {
        T result{};
        std::uint8_t raw[sizeof(T)] = {};
        for (auto& b : raw)
            b = byte();
        std::memcpy(&result, raw, sizeof(T));
        return result;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at{0};
};

SQInteger nothing(HSQUIRRELVM)
{
    return 0;
}

const char* const Names[] = {"_id", "a", "b", "_x", "", "name", "_actorKey", "g"};

/// The values made so far, each held by a reference; the operations push one new value or link two.
class Builder
{
public:
    explicit Builder(HSQUIRRELVM vm) : m_vm(vm) {}
    ~Builder()
    {
        for (Made& made : m_pool)
            sq_release(m_vm, &made.value);
    }

    void run(Bytes& bytes)
    {
        while (!bytes.empty())
        {
            const SQInteger top = sq_gettop(m_vm);
            step(bytes);
            sq_settop(m_vm, top);
        }
    }

    /// Every value made, in order.
    std::vector<HSQOBJECT> values() const
    {
        std::vector<HSQOBJECT> result;
        for (const Made& made : m_pool)
            result.push_back(made.value);
        return result;
    }

private:
    struct Made
    {
        HSQOBJECT value;
        std::size_t target; ///< the value itself, or what a weak reference refers to
        std::size_t parent; ///< the container it was first put in (None: none yet)
    };
    static constexpr std::size_t None = static_cast<std::size_t>(-1);

    static constexpr std::size_t MaxPool = 512;

    void step(Bytes& bytes)
    {
        const std::uint8_t op = bytes.byte();
        switch (op % 12)
        {
        case 0: sq_pushnull(m_vm); break;
        case 1: sq_pushinteger(m_vm, bytes.value<std::int64_t>()); break;
        case 2: sq_pushinteger(m_vm, static_cast<SQInteger>(bytes.byte()) * 1000 + bytes.byte()); break;
        case 3: sq_pushfloat(m_vm, bytes.value<float>()); break;
        case 4: sq_pushbool(m_vm, bytes.byte() & 1); break;
        case 5: {
            const std::uint8_t length = bytes.byte() % 16;
            char text[16] = {};
            for (std::uint8_t i = 0; i < length; ++i)
                text[i] = static_cast<char>(bytes.byte());
            sq_pushstring(m_vm, text, length);
            break;
        }
        case 6: sq_pushstring(m_vm, Names[bytes.byte() % std::size(Names)], -1); break;
        case 7: sq_newtable(m_vm); break;
        case 8: sq_newarray(m_vm, 0); break;
        case 9: sq_newclosure(m_vm, nothing, 0); break;
        case 10: { // a weak reference to a value made earlier
            if (m_pool.empty())
                return;
            const std::size_t target = pick(bytes);
            sq_pushobject(m_vm, m_pool[target].value);
            sq_weakref(m_vm, -1);
            keepTop(m_pool[target].target);
            return;
        }
        case 11: link(bytes); return;
        }
        keepTop(m_pool.size());
    }

    /// Puts one value made earlier into a container made earlier, under a key made earlier, or makes a
    /// table the delegate of another.
    void link(Bytes& bytes)
    {
        if (m_pool.empty())
            return;
        const std::uint8_t how = bytes.byte();
        const std::size_t at = pick(bytes);
        const HSQOBJECT container = m_pool[at].value;
        const HSQOBJECT key = m_pool[pick(bytes)].value;
        const std::size_t child = pick(bytes);
        const HSQOBJECT value = m_pool[child].value;
        const bool delegate = container._type == OT_TABLE && (how & 1) != 0 && value._type == OT_TABLE;
        if (!delegate && !mayHold(at, m_pool[child].target))
            return;
        sq_pushobject(m_vm, container);
        if (container._type == OT_ARRAY)
        {
            sq_pushobject(m_vm, value);
            sq_arrayappend(m_vm, -2);
        }
        else if (delegate)
        {
            sq_pushobject(m_vm, value);
            sq_setdelegate(m_vm, -2); // refuses delegate cycles
        }
        else if (container._type == OT_TABLE && key._type != OT_NULL)
        {
            sq_pushobject(m_vm, key);
            sq_pushobject(m_vm, value);
            sq_newslot(m_vm, -3, SQFalse);
        }
    }

    /// Whether the container may hold the value: a scalar, a container that has no parent yet (it
    /// gets this one), or one of the container's ancestors (a cycle).
    bool mayHold(std::size_t container, std::size_t target)
    {
        const SQObjectType type = m_pool[target].value._type;
        if (type != OT_TABLE && type != OT_ARRAY)
            return true;
        for (std::size_t up = container; up != None; up = m_pool[up].parent)
        {
            if (up == target)
                return true;
        }
        if (m_pool[target].parent != None)
            return false;
        m_pool[target].parent = container;
        return true;
    }

    std::size_t pick(Bytes& bytes) const { return bytes.byte() % m_pool.size(); }

    void keepTop(std::size_t target)
    {
        if (m_pool.size() >= MaxPool)
            return;
        HSQOBJECT value;
        sq_getstackobj(m_vm, -1, &value);
        sq_addref(m_vm, &value);
        m_pool.push_back({value, target, None});
    }

    HSQUIRRELVM m_vm;
    std::vector<Made> m_pool;
};

void checkReadable(const bkf::QZPackValue& value)
{
    bkf::QZPackValue save;
    save["savegame"]["globals"] = value;
    std::stringstream bytes;
    bkf::QZPackHashWriter::write(save, bytes);
    try
    {
        bkf::QZPackHashReader::read(bytes);
    }
    catch (const std::exception&)
    {
        __builtin_trap(); // a converted value must always read back
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HSQUIRRELVM vm = sq_open(1024);
    {
        Bytes bytes(data, size);
        Builder builder(vm);
        builder.run(bytes);
        const SQInteger top = sq_gettop(vm);
        for (const HSQOBJECT& value : builder.values())
        {
            if (value._type == OT_TABLE || value._type == OT_ARRAY)
                checkReadable(bk::toQZPackValue(vm, value));
            if (sq_gettop(vm) != top)
                __builtin_trap();
        }
    }
    sq_close(vm);
    return 0;
}
