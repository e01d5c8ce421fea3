// Reads arbitrary bytes as a compiled closure stream. The loader either refuses them with a
// message and nothing to show, or returns a verified prototype that saves back to exactly the
// bytes it read; every block is freed with the shared state.

#include <cstdint>
#include <cstring>
#include <vector>

#include "sqpcheader.h"
#include "sqfuncproto.h"
#include "sqstate.h"

namespace {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    static SQInteger read(SQUserPointer up, SQUserPointer dest, SQInteger n)
    {
        Input* in = static_cast<Input*>(up);
        std::size_t count = std::min(static_cast<std::size_t>(n), in->size - in->pos);
        if (count)
            std::memcpy(dest, in->data + in->pos, count);
        in->pos += count;
        return static_cast<SQInteger>(count);
    }
};

SQInteger append(SQUserPointer up, SQUserPointer src, SQInteger n)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(up);
    const auto* p = static_cast<const std::uint8_t*>(src);
    out->insert(out->end(), p, p + n);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SQSharedState* ss = sq_new<SQSharedState>();
    ss->Init();
    {
        Input in{data, size};
        SQStream load;
        load.ss = ss;
        load.up = &in;
        load.read = &Input::read;
        SQObjectPtr proto;
        if (load.LoadClosure(proto)) {
            if (sq_type(proto) != OT_FUNCPROTO || !_funcproto(proto)->Verify(nullptr))
                __builtin_trap();
            std::vector<std::uint8_t> again;
            SQStream save;
            save.ss = ss;
            save.up = &again;
            save.write = &append;
            if (!save.SaveClosure(_funcproto(proto)) || again.size() != in.pos ||
                std::memcmp(again.data(), data, in.pos) != 0)
                __builtin_trap();
        }
        else if (load.error[0] == 0 || sq_type(proto) != OT_NULL) {
            __builtin_trap();
        }
    }
    sq_delete(ss);
    return 0;
}
