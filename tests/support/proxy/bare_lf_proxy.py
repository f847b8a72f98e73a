"""An http proxy for tests that tunnels CONNECT to 127.0.0.1 only and answers it with lines that
end in a bare LF, as RFC 9112 lets a client read them. Usage: python3 bare_lf_proxy.py; prints
"ready PORT" once listening on 127.0.0.1 and serves until killed. Every wait has a time-out."""
import select
import socket
import threading

TIMEOUT_SECONDS = 10
MOST_HEAD_BYTES = 16384


def relay(client: socket.socket, target: socket.socket) -> None:
    peers = {client: target, target: client}
    while True:
        ready, _, _ = select.select(list(peers), [], [], TIMEOUT_SECONDS)
        if not ready:
            return
        for side in ready:
            data = side.recv(65536)
            if not data:
                return
            peers[side].sendall(data)


def serve(client: socket.socket) -> None:
    with client:
        client.settimeout(TIMEOUT_SECONDS)
        head = b""
        while b"\r\n\r\n" not in head and len(head) < MOST_HEAD_BYTES:
            data = client.recv(4096)
            if not data:
                return
            head += data
        words = head.split(b"\r\n", 1)[0].split()
        if len(words) != 3 or words[0] != b"CONNECT":
            client.sendall(b"HTTP/1.1 400 Bad Request\nContent-Length: 0\n\n")
            return
        port = int(words[1].rsplit(b":", 1)[1])
        with socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT_SECONDS) as target:
            client.sendall(b"HTTP/1.1 200 Connection established\nVia: 1.1 test\n\n")
            relay(client, target)


def main() -> None:
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print("ready", listener.getsockname()[1], flush=True)
    while True:
        client, _ = listener.accept()
        client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        threading.Thread(target=serve, args=(client,), daemon=True).start()


if __name__ == "__main__":
    main()
