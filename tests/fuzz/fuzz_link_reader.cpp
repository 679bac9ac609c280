// Any text the relay may send: the reader must never crash, and whatever it
// reads as a message must come back unchanged through our own writer. A field
// holding a lone surrogate (an escape such as \ude00) cannot travel in a
// UTF-8 text frame at all, so such messages are only read.
#include "link/LinkMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<LinkMessage> message = LinkCodec::read(text);
    if (!message || !message->cmd.isValidUtf16())
        return 0;
    for (const QString& field : message->v) {
        if (!field.isValidUtf16())
            return 0;
    }
    const std::optional<LinkMessage> again = LinkCodec::read(message->toText());
    if (!again || again->cmd != message->cmd || again->v != message->v)
        __builtin_trap();
    return 0;
}
