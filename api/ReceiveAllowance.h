// A stream layer that lets the layer below it deliver a fixed number of bytes in all, and then
// refuses to read: whatever the peers send, an exchange never takes in more than its allowance.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/system/error_code.hpp>

namespace tallyvane::api {

// The lower-case names are those that Asio's stream concepts require.
// NOLINTBEGIN(readability-identifier-naming)
template <class NextLayer>
class ReceiveAllowance {
public:
    // What Asio's TLS stream expects of the layer that it runs over.
    using next_layer_type = NextLayer;
    using lowest_layer_type = typename NextLayer::socket_type;
    using executor_type = typename NextLayer::executor_type;

    ReceiveAllowance(NextLayer& next, std::uint64_t allowance) : m_next(next), m_left(allowance) {}

    executor_type get_executor() noexcept { return m_next.get_executor(); }
    lowest_layer_type& lowest_layer() { return m_next.socket(); }
    const lowest_layer_type& lowest_layer() const { return m_next.socket(); }

    // True once a read was refused because the allowance was used up.
    bool Exhausted() const { return m_refused; }

    // Reads no more than what is left; with nothing left, fails with no_buffer_space.
    template <class MutableBuffers, class ReadHandler>
    auto async_read_some(const MutableBuffers& buffers, ReadHandler&& handler) {
        return boost::asio::async_initiate<ReadHandler,
                                           void(boost::system::error_code, std::size_t)>(
            [this](auto completion, const MutableBuffers& into) {
                if (m_left == 0) {
                    m_refused = true;
                    boost::asio::post(get_executor(), [done = std::move(completion)]() mutable {
                        std::move(done)(boost::asio::error::no_buffer_space, 0);
                    });
                    return;
                }
                m_next.async_read_some(
                    FirstBuffer(into, m_left),
                    [this, done = std::move(completion)](boost::system::error_code error,
                                                         std::size_t got) mutable {
                        m_left -= got;
                        std::move(done)(error, got);
                    });
            },
            handler, buffers);
    }

    template <class ConstBuffers, class WriteHandler>
    auto async_write_some(const ConstBuffers& buffers, WriteHandler&& handler) {
        return m_next.async_write_some(buffers, std::forward<WriteHandler>(handler));
    }

private:
    // A read may fill less than it is offered: the first buffer that has room, cut to `most`.
    template <class MutableBuffers>
    static boost::asio::mutable_buffer FirstBuffer(const MutableBuffers& buffers,
                                                   std::uint64_t most) {
        for (auto at = boost::asio::buffer_sequence_begin(buffers);
             at != boost::asio::buffer_sequence_end(buffers); ++at) {
            const boost::asio::mutable_buffer buffer(*at);
            if (buffer.size() != 0) {
                return boost::asio::buffer(
                    buffer, static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), most)));
            }
        }
        return {};
    }

    NextLayer& m_next;
    std::uint64_t m_left;
    bool m_refused = false;
};
// NOLINTEND(readability-identifier-naming)

}  // namespace tallyvane::api
