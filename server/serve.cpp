// Boost.Beast's HTTP and WebSocket and Boost.Asio's UDP, all on one thread, feeding
// the rooms.
#include "serve.h"

#include <sys/socket.h>
#include <sys/stat.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "protocol.h"
#include "rooms.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using udp = asio::ip::udp;
using ErrorCode = boost::system::error_code;

// Accepts TCP connections as HTTP sessions that answer with site files and metrics, and turns an
// upgrade under /play into a WebSocket player; a datagram whose token is new can start a UDP
// player. Both kinds get their id from AddPlayer and hand what they read to TakeClientMessage. The
// rooms answer through the hooks SendToPlayer and DropFromRooms, which find the connection by id
// in wsPlayers or udpPlayers. The state is file-wide and has no lock, so all of it must be touched
// from the thread that runs the io_context. StartServing comes first, StopServing ends the loop
// after a short wait, and ReleaseServing then destroys the sockets.
constexpr int kWebSocketSendBuffer = 32 * 1024;

// A player's socket names the event loop's own executor, not a type-erased one, and
// carries no timer of its own (the WebSocket keeps the timeouts): each message read or
// written goes through the fewest layers there are.
using PlayerSocket = asio::basic_stream_socket<tcp, asio::io_context::executor_type>;

// Owned jointly by wsPlayers and the handlers of its pending operations, so it outlives its
// removal from the map until the last handler has run.
struct WsPlayer {
  websocket::stream<PlayerSocket> ws;
  beast::flat_buffer buffer;
  PlayerId id = 0;
  AddressKey address;
  // The front is the message being written and must stay in place until that write completes;
  // adding at the back of a deque does not move it.
  std::deque<std::vector<uint8_t>> queue;
  // Bytes in the queue, the message being written included; SendToPlayer holds it under
  // options.sendQueueLimit.
  size_t queued = 0;
  // Beast allows one write at a time on a stream, and this flag keeps WriteNext to that.
  bool writing = false;
  bool dropped = false;  // the rooms are done with it: flush, then close
  bool cut = false;      // closed at once, nothing more is sent
  uint8_t reason = kCloseNone;
  // Has a meaning only while writing is true; the sweep measures a stalled write from it.
  uint64_t writeStarted = 0;
  uint64_t droppedAt = 0;
  explicit WsPlayer(PlayerSocket&& socket) : ws(std::move(socket)) {}
  // Gives back the count taken in AcceptNext, which StartWebSocket took over from the HTTP
  // session.
  ~WsPlayer() { ForgetConnection(address); }
};

// There is no connection behind it: the token alone says who sent a datagram. The endpoint follows
// the latest readable datagram, while the address stays the one first counted, so that
// ForgetConnection gives back the right one.
struct UdpPlayer {
  uint64_t token = 0;
  udp::endpoint endpoint;
  AddressKey address;
};

static asio::io_context* io = nullptr;
// Optional, so that ReleaseServing can destroy the three of them by hand: an Asio object must not
// outlive its io_context, and plain statics would live until the process exits.
static std::optional<tcp::acceptor> acceptor;
static std::optional<udp::socket> udpSocket;
static std::optional<asio::steady_timer> sweepTimer;
static ServeOptions options;
static uint16_t tcpPort = 0;
static uint16_t udpPort = 0;
// Set once by StopServing and not cleared again; handlers that complete later look at it before
// starting new work.
static bool stopping = false;
static std::unordered_map<PlayerId, std::shared_ptr<WsPlayer>> wsPlayers;
static std::unordered_map<PlayerId, UdpPlayer> udpPlayers;
// Finds the player of a token; an entry is added and erased together with the one in udpPlayers.
static std::unordered_map<uint64_t, PlayerId> udpTokens;
static const auto startTime = std::chrono::steady_clock::now();
// WebSocket bytes are counted when queued, UDP bytes when the kernel has taken the datagram.
static uint64_t bytesOut[kTransportCount] = {};
static uint64_t datagramsLost = 0;  // a full socket buffer dropped them
static uint64_t httpRequests = 0;
static uint64_t connectionsRefused = 0;

// Milliseconds since the process started, from the steady clock, so setting the system's time
// neither shortens nor stretches a timeout.
static uint64_t NowMs() {
  return uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startTime).count());
}

// A dual-stack socket reports an IPv4 peer in mapped form, a plain IPv4 socket does not; mapping
// the latter gives both the same 16 bytes, hence the same limits.
static AddressKey KeyOf(const asio::ip::address& address) {
  AddressKey key;
  asio::ip::address_v6 v6 = address.is_v4() ? asio::ip::make_address_v6(asio::ip::v4_mapped, address.to_v4())
                                            : address.to_v6();
  const auto bytes = v6.to_bytes();
  std::memcpy(key.bytes, bytes.data(), sizeof key.bytes);
  return key;
}

// ---- WebSocket players

static void CloseWsNow(const std::shared_ptr<WsPlayer>& p) {
  // Set before the socket closes, so the handlers of the operations this aborts already see it
  // when they run.
  p->cut = true;
  ErrorCode ignored;
  // Errors do not matter here: the socket may be closed already or may never have been opened.
  p->ws.next_layer().shutdown(tcp::socket::shutdown_both, ignored);
  p->ws.next_layer().close(ignored);
}

// The client sees the standard WebSocket codes: 1001 for a stopping server, 1008 for a broken rule
// or limit, 1013 for a full server, and 1000 for every other reason.
static websocket::close_code CloseCodeFor(uint8_t reason) {
  switch (reason) {
    case kCloseShutdown: return websocket::close_code::going_away;
    case kCloseLimit:
    case kCloseBadMessage:
    case kCloseProtocol: return websocket::close_code::policy_error;
    case kCloseServerFull: return websocket::close_code::try_again_later;
    default: return websocket::close_code::normal;
  }
}

static void WriteNext(const std::shared_ptr<WsPlayer>& p);

// Sends the close frame and waits for the peer's; the socket is closed whatever the outcome. The
// handler holds p, which DropFromRooms has already taken out of wsPlayers.
static void CloseWsGently(const std::shared_ptr<WsPlayer>& p) {
  if (p->cut) return;
  p->cut = true;  // nothing more is written
  p->ws.async_close(websocket::close_reason(CloseCodeFor(p->reason)), [p](ErrorCode) { CloseWsNow(p); });
}

// Runs the queue as a chain: it starts one write, whose completion removes that message and calls
// back here. A message queued meanwhile finds writing set and waits its turn. A dropped player is
// closed only once the queue is empty, so its last messages go out first.
static void WriteNext(const std::shared_ptr<WsPlayer>& p) {
  if (p->writing || p->cut) return;
  if (p->queue.empty()) {
    if (p->dropped) CloseWsGently(p);
    return;
  }
  p->writing = true;
  p->writeStarted = NowMs();
  // The buffer is not copied by Beast, so the message leaves the queue in the completion and no
  // earlier.
  p->ws.async_write(asio::buffer(p->queue.front()), [p](ErrorCode ec, size_t) {
    p->writing = false;
    if (ec) {
      CloseWsNow(p);
      return;
    }
    // The size must be taken off before pop_front destroys the message it is read from.
    p->queued -= p->queue.front().size();
    p->queue.pop_front();
    WriteNext(p);
  });
}

// Keeps one read pending: the next starts only after the rooms have handled this message, so
// messages reach them in the order they came.
static void ReadNext(const std::shared_ptr<WsPlayer>& p) {
  p->ws.async_read(p->buffer, [p](ErrorCode ec, size_t size) {
    // A dropped player has left the rooms, so what it still sends is not passed on and the chain
    // of reads ends.
    if (p->dropped || p->cut) return;
    const uint64_t now = NowMs();
    if (ec) {
      // A message over the limit is a bad one; anything else is the connection gone.
      const bool tooLong = ec == websocket::error::message_too_big;
      if (tooLong) TakeClientMessage(p->id, nullptr, size, now);
      // kCloseNone says the connection went by itself, which lets the rooms keep a playing
      // player's seat for a Retake; another reason would close the room.
      RemovePlayer(p->id, kCloseNone, now);
      return;
    }
    const uint8_t* data = static_cast<const uint8_t*>(p->buffer.data().data());
    ClientMessage message;
    // A text frame counts as unreadable whatever it holds, and the null message then cuts the
    // player off.
    const bool ok = p->ws.got_binary() && ReadClientMessage(data, size, &message);
    TakeClientMessage(p->id, ok ? &message : nullptr, size, now);
    // data points into this buffer, so it is emptied only after the message has been handled. A
    // read appends, so without this the next message would start with the old bytes.
    p->buffer.consume(p->buffer.size());
    // TakeClientMessage may have dropped the player through DropFromRooms before returning, so the
    // flag is looked at again.
    if (!p->dropped) ReadNext(p);
  });
}

// Moves the bare descriptor from the HTTP stream's socket type to PlayerSocket, then does the
// WebSocket handshake with the request already read.
static void StartWebSocket(beast::tcp_stream&& stream, const AddressKey& address,
                           http::request<http::empty_body>&& request) {
  // The connection leaves the HTTP stream (and its timer) for a socket of its own.
  stream.expires_never();
  tcp::socket released = stream.release_socket();
  ErrorCode ec;
  // assign needs to know whether the descriptor is IPv4 or IPv6, and this can only be asked before
  // the descriptor is released.
  const tcp::endpoint local = released.local_endpoint(ec);
  PlayerSocket socket(io->get_executor());
  if (!ec) socket.assign(local.protocol(), released.release(ec), ec);
  auto p = std::make_shared<WsPlayer>(std::move(socket));
  p->address = address;  // counted already by the HTTP connection, forgotten by ~WsPlayer
  // p dies at this return, and its destructor gives back the address; that is why the address is
  // set before the check.
  if (ec) {
    CloseWsNow(p);
    return;
  }
  // A match needs little room in the kernel: what a player does not read piles up in
  // its queue here, where the limit sees it, rather than in megabytes of socket buffer.
  ErrorCode ignored;
  p->ws.next_layer().set_option(asio::socket_base::send_buffer_size(kWebSocketSendBuffer), ignored);
  // Ten seconds for the opening and closing handshakes, thirty without traffic before the
  // connection is given up. The last value turns on pings, so a quiet client that still answers
  // them is not timed out.
  websocket::stream_base::timeout timeout{std::chrono::seconds(10), std::chrono::seconds(30), true};
  p->ws.set_option(timeout);
  p->ws.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& response) { response.set(http::field::server, "quarvel-server"); }));
  // A longer message fails the read with message_too_big, the error ReadNext treats as a bad
  // message.
  p->ws.read_message_max(kMaxClientMessage);
  // Each message leaves as a single frame instead of being split to fit a write buffer.
  p->ws.auto_fragment(false);
  // Governs only what is sent; what arrives is checked with got_binary.
  p->ws.binary(true);
  p->ws.async_accept(request, [p](ErrorCode ec) {
    // The server may have begun to stop during the handshake. StopServing gathers only the players
    // in wsPlayers, so one added now would be missed by it.
    if (ec || stopping) {
      CloseWsNow(p);
      return;
    }
    p->id = AddPlayer(kOverWebSocket, p->address, NowMs());
    // Registered before the first read, because the rooms' answer to that message looks the id up
    // here.
    wsPlayers[p->id] = p;
    ReadNext(p);
  });
}

// ---- HTTP

struct HttpSession {
  beast::tcp_stream stream;
  // Lives as long as the session, since a read may take in bytes of the next request along with
  // this one.
  beast::flat_buffer buffer;
  // A Beast parser reads one message only, so ReadRequest makes a new one for each request.
  std::optional<http::request_parser<http::empty_body>> parser;
  AddressKey address;
  // True once a WsPlayer owes the ForgetConnection; otherwise the destructor does it when the last
  // handler lets go of the session.
  bool handedOver = false;
  explicit HttpSession(tcp::socket&& socket) : stream(std::move(socket)) {}
  ~HttpSession() {
    if (!handedOver) ForgetConnection(address);
  }
};

// Compares the whole ending, dot included and case respected: "/app.json" ends in "son", not
// ".js", and so goes on to match ".json". Browsers want the exact type for .wasm to compile it
// while it loads.
static const char* ContentTypeOf(const std::string& path) {
  static const struct {
    const char* ending;
    const char* type;
  } types[] = {{".html", "text/html; charset=utf-8"}, {".js", "text/javascript"},
               {".css", "text/css"},                  {".wasm", "application/wasm"},
               {".json", "application/json"},         {".webmanifest", "application/manifest+json"},
               {".png", "image/png"},                 {".svg", "image/svg+xml"},
               {".ico", "image/x-icon"},              {".txt", "text/plain; charset=utf-8"}};
  for (const auto& t : types) {
    const size_t n = std::strlen(t.ending);
    if (path.size() >= n && path.compare(path.size() - n, n, t.ending) == 0) return t.type;
  }
  return "application/octet-stream";
}

// The file under the site folder that the target names, or "" for none: only plain
// names of letters, digits, '.', '-' and '_', no hidden file and no way up.
static std::string SitePathOf(beast::string_view target) {
  // Cuts the query off; with no '?' find gives npos and the whole target is kept.
  std::string path(target.substr(0, target.find('?')));
  if (path.empty() || path[0] != '/' || options.site.empty()) return "";
  // A folder stands for its index page: "/" becomes "/index.html".
  if (path.back() == '/') path += "index.html";
  for (size_t i = 0; i < path.size(); i++) {
    const char c = path[i];
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '/' || c == '.';
    // Escapes are not decoded: a '%' is refused like any other character outside the set, so no
    // encoded slash or dot gets through to the file system.
    if (!plain) return "";
    // path[0] is known to be '/', so a '.' has an index of at least 1 and i - 1 stays in range.
    // "/../x" ends here at its first dot.
    if (c == '.' && path[i - 1] == '/') return "";  // no "..", no hidden files
    if (c == '/' && i + 1 < path.size() && path[i + 1] == '/') return "";
  }
  // The path brings its own leading slash, so the two are joined as they are.
  return options.site + path;
}

static void ReadRequest(const std::shared_ptr<HttpSession>& s);

// Sends the response and goes on to the next request of a kept-alive connection. async_write does
// not copy the message, so the handler holds the response until it is written.
template <class Response>
static void Answer(const std::shared_ptr<HttpSession>& s, std::shared_ptr<Response> response) {
  response->set(http::field::server, "quarvel-server");
  response->prepare_payload();
  http::async_write(s->stream, *response, [s, response](ErrorCode ec, size_t) {
    // Only the sending side is shut, after the response has gone out; the socket itself closes
    // when this handler drops the last hold on the session.
    if (ec || response->need_eof() || stopping) {
      ErrorCode ignored;
      s->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
      return;
    }
    ReadRequest(s);
  });
}

static void AnswerText(const std::shared_ptr<HttpSession>& s, http::status status, const std::string& text,
                       const char* type, bool keepAlive, bool head) {
  // 11 is Beast's notation for HTTP/1.1.
  auto response = std::make_shared<http::response<http::string_body>>(status, 11);
  response->set(http::field::content_type, type);
  response->keep_alive(keepAlive);
  response->body() = text;
  response->prepare_payload();
  if (head) response->body().clear();
  Answer(s, response);
}

static void HandleRequest(const std::shared_ptr<HttpSession>& s) {
  // Moves the request out of the parser; target below is a view into it, so it has to stay alive
  // for as long as target is used.
  http::request<http::empty_body> request = s->parser->release();
  httpRequests++;
  const beast::string_view target = request.target();
  // Takes "/play" itself and what follows it after a slash or a question mark, but not "/player",
  // whose first six characters are "/playe".
  const bool play = target == "/play" || target.substr(0, 6) == "/play/" || target.substr(0, 6) == "/play?";
  if (websocket::is_upgrade(request)) {
    if (!play || stopping) {
      AnswerText(s, http::status::not_found, "no such endpoint\n", "text/plain", false, false);
      return;
    }
    // Must be set on this path: otherwise both this session and the WsPlayer would give the same
    // connection back, and the address would be counted too low.
    s->handedOver = true;
    StartWebSocket(std::move(s->stream), s->address, std::move(request));
    return;
  }
  const bool head = request.method() == http::verb::head;
  if (request.method() != http::verb::get && !head) {
    AnswerText(s, http::status::method_not_allowed, "GET or HEAD only\n", "text/plain", false, false);
    return;
  }
  // Comes before the site folder, so a site file named metrics is not reachable.
  if (target == "/metrics") {
    AnswerText(s, http::status::ok, MetricsText(), "text/plain; version=0.0.4; charset=utf-8",
               request.keep_alive(), head);
    return;
  }
  const std::string path = SitePathOf(target);
  struct stat info;
  // Only regular files are served; a folder asked for without its trailing slash is not found.
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    AnswerText(s, http::status::not_found, "not found\n", "text/plain", request.keep_alive(), head);
    return;
  }
  http::file_body::value_type body;
  ErrorCode ec;
  body.open(path.c_str(), beast::file_mode::scan, ec);
  // Opening can fail even after stat succeeded, for one when the process may not read the file.
  if (ec) {
    AnswerText(s, http::status::not_found, "not found\n", "text/plain", request.keep_alive(), head);
    return;
  }
  // The open file is moved into the response, which closes it when the write's handler lets go.
  auto response = std::make_shared<http::response<http::file_body>>(
      std::piecewise_construct, std::make_tuple(std::move(body)), std::make_tuple(http::status::ok, 11));
  response->set(http::field::content_type, ContentTypeOf(path));
  // The browser may store a copy but must ask again before using it.
  response->set(http::field::cache_control, "no-cache");
  response->keep_alive(request.keep_alive());
  if (head) {
    response->content_length(response->body().size());
    // A response of its own without a body, since writing the file_body one would send the file.
    // Its length is set by hand to the size of the file, which is what a GET would announce.
    auto empty = std::make_shared<http::response<http::empty_body>>(http::status::ok, 11);
    empty->set(http::field::content_type, ContentTypeOf(path));
    empty->keep_alive(request.keep_alive());
    empty->content_length(response->body().size());
    empty->set(http::field::server, "quarvel-server");
    http::async_write(s->stream, *empty, [s, empty](ErrorCode e, size_t) {
      if (!e && !empty->need_eof() && !stopping) ReadRequest(s);
    });
    return;
  }
  Answer(s, response);
}

// Starts the read of one request; Answer comes back here, so a kept-alive connection alternates
// between the two.
static void ReadRequest(const std::shared_ptr<HttpSession>& s) {
  s->parser.emplace();
  s->parser->header_limit(8192);
  // A request that carries a body fails the read and is answered as a bad request.
  s->parser->body_limit(0);
  // Also bounds an idle kept-alive connection: twenty seconds without a complete request end the
  // session.
  s->stream.expires_after(std::chrono::seconds(20));
  http::async_read(s->stream, s->buffer, *s->parser, [s](ErrorCode ec, size_t) {
    if (ec) {
      // After these three nobody waits for an answer: the client closed between requests, the time
      // ran out or the operation was cancelled. Other errors, such as a malformed header, get a
      // reply.
      if (ec != http::error::end_of_stream && ec != beast::error::timeout && ec != asio::error::operation_aborted)
        AnswerText(s, http::status::bad_request, "bad request\n", "text/plain", false, false);
      return;
    }
    HandleRequest(s);
  });
}

// Each completion starts the next accept, also after an error or a refusal; only stopping ends the
// chain.
static void AcceptNext() {
  acceptor->async_accept([](ErrorCode ec, tcp::socket socket) {
    if (stopping) return;
    if (!ec) {
      ErrorCode e;
      // Fails when the peer has already gone, in which case nothing has been counted yet.
      const tcp::endpoint remote = socket.remote_endpoint(e);
      if (!e) {
        const AddressKey key = KeyOf(remote.address());
        if (CountConnection(key, NowMs())) {
          // Small messages leave at once instead of waiting to be joined with later ones. The
          // option belongs to the descriptor, so it still holds after StartWebSocket moves it.
          socket.set_option(tcp::no_delay(true), e);
          auto s = std::make_shared<HttpSession>(std::move(socket));
          // The session's destructor forgets this address, so it must be the very key counted
          // above.
          s->address = key;
          ReadRequest(s);
        } else {
          // The socket closes unanswered as it goes out of scope.
          connectionsRefused++;
        }
      }
    }
    AcceptNext();
  });
}

// ---- UDP players

// Datagrams come in and go out by the batch (recvmmsg, sendmmsg): a busy server makes
// one system call for dozens of them, an idle one sends each at once.
constexpr int kDatagramBatch = 64;
// The datagram in hand: ReceiveNext copies each one of a batch here with its sender in udpFrom,
// and TakeDatagram reads both.
static uint8_t udpIn[kMaxDatagram + 1];
static udp::endpoint udpFrom;
// One byte more than the largest datagram allowed, so that one too long shows by its size.
static uint8_t batchIn[kDatagramBatch][kMaxDatagram + 1];
static sockaddr_storage batchFrom[kDatagramBatch];
static uint8_t batchOut[kDatagramBatch][kUdpTokenSize + kMaxServerMessage];
static sockaddr_storage batchTo[kDatagramBatch];
static socklen_t batchToSize[kDatagramBatch];
static size_t batchOutSize[kDatagramBatch];
// Entries 0 up to this one wait in the four arrays above, each complete in itself with its bytes,
// size and destination.
static int batchOutCount = 0;
// True while ReceiveNext works through what arrived: answers then gather for one flush. At other
// times SendDatagram flushes at once.
static bool batching = false;

// sendmmsg may take only the first part of the list, so it is rebuilt from done each time. With 5
// waiting and 3 taken, done is 3; if the next call fails, the fourth is counted lost, done is 4
// and the fifth gets its own try.
static void FlushDatagrams() {
  mmsghdr messages[kDatagramBatch];
  iovec parts[kDatagramBatch];
  int done = 0;
  while (done < batchOutCount) {
    const int n = batchOutCount - done;
    for (int i = 0; i < n; i++) {
      parts[i] = iovec{batchOut[done + i], batchOutSize[done + i]};
      messages[i] = mmsghdr{};
      messages[i].msg_hdr.msg_name = &batchTo[done + i];
      messages[i].msg_hdr.msg_namelen = batchToSize[done + i];
      messages[i].msg_hdr.msg_iov = &parts[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    const int sent = sendmmsg(udpSocket->native_handle(), messages, unsigned(n), MSG_DONTWAIT);
    // An error is returned only when the first message of the list could not be sent, so that is
    // the one to skip; done moves on in either case and the loop ends.
    if (sent <= 0) {
      datagramsLost++;  // the first of them is dropped; the rest are tried again
      done++;
      continue;
    }
    for (int i = 0; i < sent; i++) bytesOut[kOverUdp] += batchOutSize[done + i];
    done += sent;
  }
  batchOutCount = 0;
}

static void SendDatagram(uint64_t token, const udp::endpoint& to, const uint8_t* data, size_t size) {
  if (size > kMaxServerMessage || !udpSocket || !udpSocket->is_open()) return;
  // A full batch goes out first to make room for this one.
  if (batchOutCount == kDatagramBatch) FlushDatagrams();
  uint8_t* out = batchOut[batchOutCount];
  // Lowest byte first, the order in which TakeDatagram puts a token together: 0x0102 begins with
  // the bytes 02 and 01.
  for (size_t i = 0; i < kUdpTokenSize; i++) out[i] = uint8_t(token >> (8 * i));
  std::memcpy(out + kUdpTokenSize, data, size);
  batchOutSize[batchOutCount] = kUdpTokenSize + size;
  // The destination is copied, so a player who is erased or moves before the flush changes nothing
  // in what already waits.
  std::memcpy(&batchTo[batchOutCount], to.data(), to.size());
  batchToSize[batchOutCount] = socklen_t(to.size());
  batchOutCount++;
  if (!batching) FlushDatagrams();
}

// A known token leads to its player. An unknown one is charged to the sender's address and becomes
// a player only with a Make, Join or Retake.
static void TakeDatagram(size_t size, uint64_t now) {
  const AddressKey address = KeyOf(udpFrom.address());
  uint64_t token = 0;
  ClientMessage message;
  const bool ok = ReadClientDatagram(udpIn, size, &token, &message);
  if (!ok && size >= kUdpTokenSize) {
    // Malformed: from a known player it cuts that player off, otherwise it only costs its address.
    for (size_t i = 0; i < kUdpTokenSize; i++) token |= uint64_t(udpIn[i]) << (8 * i);
  }
  // Token 0 is not looked up and counts as unknown.
  auto known = token != 0 ? udpTokens.find(token) : udpTokens.end();
  if (known != udpTokens.end()) {
    // This reference must not be used after TakeClientMessage, which can lead to DropFromRooms
    // erasing the player. An unreadable datagram from another address than the player's is charged
    // to its sender and leaves the player alone.
    UdpPlayer& player = udpPlayers[known->second];
    if (ok) player.endpoint = udpFrom;  // a player whose NAT moved it goes on from its new port
    else if (!(player.address == address)) { ChargeAddress(address, size, now); return; }
    TakeClientMessage(known->second, ok ? &message : nullptr, size, now);
    return;
  }
  // The charge comes first, so an unreadable datagram costs its address too before it is ignored.
  if (!ChargeAddress(address, size, now) || !ok) return;
  // Something like a Relay with an unknown token comes from a player no longer held here; it is
  // told that there is no room, and nothing is stored for it.
  if (message.kind != kMsgMake && message.kind != kMsgJoin && message.kind != kMsgRetake) {
    uint8_t out[2];
    SendDatagram(token, udpFrom, out, WriteClosedMessage(kCloseNoRoom, out, sizeof out));
    return;
  }
  // While stopping, CountConnection is not called, so there is no count to give back on this path.
  if (stopping || !CountConnection(address, now)) {
    uint8_t out[2];
    SendDatagram(token, udpFrom, out, WriteClosedMessage(stopping ? kCloseShutdown : kCloseLimit, out, sizeof out));
    return;
  }
  const PlayerId id = AddPlayer(kOverUdp, address, now);
  // Both maps are filled before the message is handed over, because the rooms' answer goes through
  // SendToPlayer, which needs the entry.
  udpPlayers[id] = UdpPlayer{token, udpFrom, address};
  udpTokens[token] = id;
  TakeClientMessage(id, &message, size, now);
}

// Waits until the socket is readable, then reads with recvmmsg itself: at most 8 rounds of 64, so
// 512 datagrams, before the loop turns to other work.
static void ReceiveNext() {
  udpSocket->async_wait(udp::socket::wait_read, [](ErrorCode ec) {
    if (ec == asio::error::operation_aborted || !udpSocket || !udpSocket->is_open()) return;
    const uint64_t now = NowMs();
    batching = true;
    // What has arrived is taken at once, up to a few batches before the other sockets get a turn.
    for (int round = 0; round < 8; round++) {
      mmsghdr messages[kDatagramBatch];
      iovec parts[kDatagramBatch];
      for (int i = 0; i < kDatagramBatch; i++) {
        parts[i] = iovec{batchIn[i], sizeof batchIn[i]};
        // Set up again each round, since the kernel overwrites the name length and the flags.
        messages[i] = mmsghdr{};
        messages[i].msg_hdr.msg_name = &batchFrom[i];
        messages[i].msg_hdr.msg_namelen = sizeof batchFrom[i];
        messages[i].msg_hdr.msg_iov = &parts[i];
        messages[i].msg_hdr.msg_iovlen = 1;
      }
      const int n = recvmmsg(udpSocket->native_handle(), messages, kDatagramBatch, MSG_DONTWAIT, nullptr);
      if (n <= 0) break;
      for (int i = 0; i < n; i++) {
        const size_t size = messages[i].msg_len;
        // Skips what is too long: the spare byte shows a size just over the limit, and MSG_TRUNC
        // marks what did not fit even there.
        if (size > kMaxDatagram || (messages[i].msg_hdr.msg_flags & MSG_TRUNC)) continue;
        // The kernel's address is written straight into the endpoint's storage, and resize then
        // tells the endpoint its real length.
        std::memcpy(udpFrom.data(), &batchFrom[i], messages[i].msg_hdr.msg_namelen);
        udpFrom.resize(messages[i].msg_hdr.msg_namelen);
        std::memcpy(udpIn, batchIn[i], size);
        TakeDatagram(size, now);
      }
      // A batch not filled means the socket was empty, which saves a call that would find nothing.
      if (n < kDatagramBatch) break;
    }
    // Every way out of the loop passes here, so answers gathered meanwhile are sent before the
    // next wait.
    batching = false;
    FlushDatagrams();
    ReceiveNext();
  });
}

// ---- the rooms' hooks

static void SendToPlayer(PlayerId id, const uint8_t* data, size_t size) {
  auto ws = wsPlayers.find(id);
  if (ws != wsPlayers.end()) {
    const std::shared_ptr<WsPlayer>& p = ws->second;
    if (p->cut) return;
    // queued still includes the message being written, so the limit bounds all that is held for
    // this player.
    if (p->queued + size > options.sendQueueLimit) {
      // It reads nothing: cut it off once the rooms are out of this call.
      p->cut = true;
      const PlayerId player = id;
      // Removing the player right here would enter the rooms again in the middle of their own
      // call. The id is kept rather than a pointer, as the player may be gone by the time this
      // runs.
      asio::post(*io, [player] { RemovePlayer(player, kCloseTooSlow, NowMs()); });
      return;
    }
    // A copy, since the write may finish long after the caller's buffer is gone.
    p->queue.emplace_back(data, data + size);
    p->queued += size;
    bytesOut[kOverWebSocket] += size;
    WriteNext(p);
    return;
  }
  auto u = udpPlayers.find(id);
  if (u != udpPlayers.end()) SendDatagram(u->second.token, u->second.endpoint, data, size);
}

static void DropFromRooms(PlayerId id, uint8_t reason) {
  auto ws = wsPlayers.find(id);
  if (ws != wsPlayers.end()) {
    // Holds the player beyond the erase, which invalidates ws and may drop the map's share.
    std::shared_ptr<WsPlayer> p = ws->second;
    wsPlayers.erase(ws);
    p->dropped = true;
    p->reason = reason;
    p->droppedAt = NowMs();
    // With kCloseNone or a cut there is nothing worth flushing. Otherwise WriteNext sends what is
    // queued and then closes; if a write is under way, its completion does so.
    if (reason == kCloseNone || p->cut)
      CloseWsNow(p);
    else
      WriteNext(p);
    return;
  }
  auto u = udpPlayers.find(id);
  if (u != udpPlayers.end()) {
    // Address and token are read from the entry, so it is erased last.
    ForgetConnection(u->second.address);
    udpTokens.erase(u->second.token);
    udpPlayers.erase(u);
  }
}

static void LogLine(const char* line) { std::printf("%s\n", line); }

// ---- the sweep

static std::vector<std::shared_ptr<WsPlayer>> closingPlayers;

// Rearms itself every second; StopServing cancels the wait, which then returns an error and ends
// the chain.
static void SweepNext() {
  sweepTimer->expires_after(std::chrono::seconds(1));
  sweepTimer->async_wait([](ErrorCode ec) {
    if (ec) return;
    const uint64_t now = NowMs();
    // Collected first, because RemovePlayer can erase from wsPlayers through DropFromRooms, which
    // would upset the loop over it.
    std::vector<PlayerId> stalled;
    for (const auto& [id, p] : wsPlayers)
      if (p->writing && now - p->writeStarted >= options.stallMs) stalled.push_back(id);
    for (PlayerId id : stalled) {
      // Looked up again, since removing an earlier one may have dropped this one as well.
      auto found = wsPlayers.find(id);
      // Makes DropFromRooms close the socket at once; a flush would wait behind the very write
      // that is stuck.
      if (found != wsPlayers.end()) found->second->cut = true;
      RemovePlayer(id, kCloseTooSlow, now);
    }
    SweepRooms(now);
    SweepNext();
  });
}

bool StartServing(asio::io_context& context, const ServeOptions& chosen) {
  io = &context;
  options = chosen;
  // The hooks are in place before any socket can bring the rooms a player.
  serverHooks.send = SendToPlayer;
  serverHooks.drop = DropFromRooms;
  serverHooks.log = LogLine;
  ErrorCode ec;
  // Takes a numeric address only; a host name is refused, not looked up.
  const asio::ip::address address = asio::ip::make_address(options.address, ec);
  if (ec) {
    std::fprintf(stderr, "quarvel-server: '%s' is no address to listen on\n", options.address.c_str());
    return false;
  }
  acceptor.emplace(context);
  const tcp::endpoint endpoint(address, options.port);
  acceptor->open(endpoint.protocol(), ec);
  // Lets an IPv6 listener take IPv4 clients too; it has to be set before bind.
  if (!ec && address.is_v6()) acceptor->set_option(asio::ip::v6_only(false), ec);
  // Allows a restart to bind the port while old connections on it are still in TIME_WAIT.
  if (!ec) acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor->bind(endpoint, ec);
  if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::fprintf(stderr, "quarvel-server: TCP port %u cannot be had: %s\n", options.port, ec.message().c_str());
    return false;
  }
  // With port 0 the system chose the number, so it is read back from the socket.
  tcpPort = acceptor->local_endpoint().port();
  udpSocket.emplace(context);
  // Can be called again after a failure: it closes the socket of the earlier try and opens a new
  // one.
  auto bindUdp = [&](uint16_t port) {
    ErrorCode e;
    if (udpSocket->is_open()) udpSocket->close(e);
    const udp::endpoint where(address, port);
    udpSocket->open(where.protocol(), e);
    if (!e && address.is_v6()) udpSocket->set_option(asio::ip::v6_only(false), e);
    if (!e) udpSocket->bind(where, e);
    return e;
  };
  // A negative udpPort asks for the same number as TCP.
  ec = bindUdp(options.udpPort >= 0 ? uint16_t(options.udpPort) : tcpPort);
  // Another number will do only when neither port was asked for: if the system gave TCP 40000 and
  // UDP 40000 is taken, any free UDP port is used. A port that was asked for fails instead.
  if (ec && options.udpPort < 0 && options.port == 0) ec = bindUdp(0);
  if (ec) {
    std::fprintf(stderr, "quarvel-server: UDP port cannot be had: %s\n", ec.message().c_str());
    return false;
  }
  udpSocket->non_blocking(true, ec);
  // Room for a burst of datagrams while the loop is busy: the system's most
  // (net.core.rmem_max), or past it where the process may (CAP_NET_ADMIN).
  const int want = 8 << 20;
  // From here on ec is not looked at: a smaller buffer does not keep the server from starting.
  udpSocket->set_option(asio::socket_base::receive_buffer_size(want), ec);
  udpSocket->set_option(asio::socket_base::send_buffer_size(want), ec);
  setsockopt(udpSocket->native_handle(), SOL_SOCKET, SO_RCVBUFFORCE, &want, sizeof want);
  setsockopt(udpSocket->native_handle(), SOL_SOCKET, SO_SNDBUFFORCE, &want, sizeof want);
  udpPort = udpSocket->local_endpoint().port();
  sweepTimer.emplace(context);
  AcceptNext();
  ReceiveNext();
  SweepNext();
  return true;
}

// The port really bound, known once StartServing has returned true and 0 before.
uint16_t ServingTcpPort() { return tcpPort; }
uint16_t ServingUdpPort() { return udpPort; }

// Looks every 50 ms whether the closing players' sockets are shut. waited runs from 0 to 40, so
// after 41 waits, about two seconds, the rest are closed by force and the loop stops. The timer is
// held by its own handler, or it would be destroyed, and the wait cancelled, on return.
static void FinishStopping(int waited) {
  auto timer = std::make_shared<asio::steady_timer>(*io, std::chrono::milliseconds(50));
  timer->async_wait([timer, waited](ErrorCode) {
    bool open = false;
    for (const auto& p : closingPlayers)
      if (p->ws.next_layer().is_open()) open = true;
    if (open && waited < 40) {
      FinishStopping(waited + 1);
      return;
    }
    for (const auto& p : closingPlayers) CloseWsNow(p);
    closingPlayers.clear();
    io->stop();
  });
}

// Needs a StartServing that succeeded, as it uses the acceptor, timer and socket; a second call
// does nothing.
void StopServing() {
  if (stopping) return;
  stopping = true;
  ErrorCode ignored;
  acceptor->close(ignored);
  sweepTimer->cancel();
  // Gathered before CloseEveryRoom, which empties wsPlayers through DropFromRooms; FinishStopping
  // could not find them afterwards.
  for (const auto& entry : wsPlayers) closingPlayers.push_back(entry.second);
  CloseEveryRoom(kCloseShutdown, NowMs());
  // Closed after the rooms, so UDP players can still be sent the reason.
  udpSocket->close(ignored);
  std::fflush(stdout);
  FinishStopping(0);
}

// For use once the loop has ended: handlers still use these optionals while it runs.
void ReleaseServing() {
  closingPlayers.clear();
  wsPlayers.clear();
  udpPlayers.clear();
  udpTokens.clear();
  sweepTimer.reset();
  udpSocket.reset();
  acceptor.reset();
}

// Builds the Prometheus text format anew for each request to /metrics, with gauges asked from the
// rooms and totals that grow from the start of the process.
std::string MetricsText() {
  std::string out;
  char line[256];
  // Formats one sample line; snprintf would cut it at 255 characters, so the longer HELP and TYPE
  // texts are added to out directly.
  auto add = [&](const char* format, auto... values) {
    std::snprintf(line, sizeof line, format, values...);
    out += line;
  };
  // In the order of the Transport values, which index it: 0 is websocket, 1 is udp.
  const char* const transports[kTransportCount] = {"websocket", "udp"};
  out += "# HELP quarvel_rooms Rooms open now.\n# TYPE quarvel_rooms gauge\n";
  add("quarvel_rooms{state=\"waiting\"} %zu\n", WaitingRoomCount());
  add("quarvel_rooms{state=\"playing\"} %zu\n", PlayingRoomCount());
  out += "# HELP quarvel_players Players connected now.\n# TYPE quarvel_players gauge\n";
  for (int t = 0; t < kTransportCount; t++)
    add("quarvel_players{transport=\"%s\"} %zu\n", transports[t], PlayerCount(Transport(t)));
  out += "# HELP quarvel_rooms_opened_total Rooms made.\n# TYPE quarvel_rooms_opened_total counter\n";
  add("quarvel_rooms_opened_total %llu\n", (unsigned long long)serverCounters.roomsOpened);
  out += "# HELP quarvel_rooms_paired_total Rooms a second player joined.\n# TYPE quarvel_rooms_paired_total counter\n";
  add("quarvel_rooms_paired_total %llu\n", (unsigned long long)serverCounters.roomsPaired);
  out += "# HELP quarvel_rooms_closed_total Rooms closed, by why.\n# TYPE quarvel_rooms_closed_total counter\n";
  // Starts at 1, so index 0 gets no sample, here and for the players cut.
  for (int r = 1; r < kCloseReasonCount; r++)
    add("quarvel_rooms_closed_total{reason=\"%s\"} %llu\n", CloseReasonName(uint8_t(r)),
        (unsigned long long)serverCounters.roomsClosed[r]);
  out += "# HELP quarvel_players_cut_total Players the server cut off, by why.\n# TYPE quarvel_players_cut_total counter\n";
  for (int r = 1; r < kCloseReasonCount; r++)
    add("quarvel_players_cut_total{reason=\"%s\"} %llu\n", CloseReasonName(uint8_t(r)),
        (unsigned long long)serverCounters.playersCut[r]);
  out += "# HELP quarvel_joins_refused_total Codes brought that led to no room.\n# TYPE quarvel_joins_refused_total counter\n";
  add("quarvel_joins_refused_total %llu\n", (unsigned long long)serverCounters.joinsRefused);
  out += "# HELP quarvel_seats_kept_total Seats kept for a playing player whose connection went.\n"
         "# TYPE quarvel_seats_kept_total counter\n";
  add("quarvel_seats_kept_total %llu\n", (unsigned long long)serverCounters.seatsKept);
  out += "# HELP quarvel_seats_retaken_total Kept seats taken back by their player.\n"
         "# TYPE quarvel_seats_retaken_total counter\n";
  add("quarvel_seats_retaken_total %llu\n", (unsigned long long)serverCounters.seatsRetaken);
  out += "# HELP quarvel_received_bytes_total Bytes of players' messages.\n# TYPE quarvel_received_bytes_total counter\n";
  for (int t = 0; t < kTransportCount; t++)
    add("quarvel_received_bytes_total{transport=\"%s\"} %llu\n", transports[t],
        (unsigned long long)serverCounters.bytesIn[t]);
  out += "# HELP quarvel_sent_bytes_total Bytes of messages sent to players.\n# TYPE quarvel_sent_bytes_total counter\n";
  for (int t = 0; t < kTransportCount; t++)
    add("quarvel_sent_bytes_total{transport=\"%s\"} %llu\n", transports[t], (unsigned long long)bytesOut[t]);
  out += "# HELP quarvel_relayed_packets_total Game packets passed on, by the transport they came over.\n"
         "# TYPE quarvel_relayed_packets_total counter\n";
  for (int t = 0; t < kTransportCount; t++)
    add("quarvel_relayed_packets_total{transport=\"%s\"} %llu\n", transports[t],
        (unsigned long long)serverCounters.relayedMessages[t]);
  out += "# HELP quarvel_relayed_bytes_total Game packet bytes passed on.\n# TYPE quarvel_relayed_bytes_total counter\n";
  for (int t = 0; t < kTransportCount; t++)
    add("quarvel_relayed_bytes_total{transport=\"%s\"} %llu\n", transports[t],
        (unsigned long long)serverCounters.relayedBytes[t]);
  out += "# HELP quarvel_datagrams_lost_total Datagrams a full socket buffer refused.\n"
         "# TYPE quarvel_datagrams_lost_total counter\n";
  add("quarvel_datagrams_lost_total %llu\n", (unsigned long long)datagramsLost);
  out += "# HELP quarvel_connections_refused_total TCP connections over an address's limit.\n"
         "# TYPE quarvel_connections_refused_total counter\n";
  // Counts TCP only; a UDP player over the limit is told so in TakeDatagram and not counted here.
  add("quarvel_connections_refused_total %llu\n", (unsigned long long)connectionsRefused);
  out += "# HELP quarvel_http_requests_total HTTP requests answered.\n# TYPE quarvel_http_requests_total counter\n";
  // Counts each request that could be parsed, upgrades and refused ones included.
  add("quarvel_http_requests_total %llu\n", (unsigned long long)httpRequests);
  out += "# HELP quarvel_addresses Addresses whose limits are remembered now.\n# TYPE quarvel_addresses gauge\n";
  add("quarvel_addresses %zu\n", AddressCount());
  return out;
}
