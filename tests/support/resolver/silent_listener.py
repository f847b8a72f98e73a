"""Holds an address silent: a listener whose accept queue is full, so that further SYNs to it
get no answer. Usage: python3 silent_listener.py ADDRESS PORT; prints "ready" once the queue is
full and keeps it so until its standard input ends."""
import socket
import sys
import time


def main() -> None:
    address, port = sys.argv[1], int(sys.argv[2])
    family = socket.AF_INET6 if ":" in address else socket.AF_INET
    listener = socket.socket(family, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((address, port))
    listener.listen(0)
    # Connections that the listener never accepts fill its queue; one that is still waiting
    # for its handshake shows that the queue is full.
    held = []
    for _ in range(8):
        client = socket.socket(family, socket.SOCK_STREAM)
        client.setblocking(False)
        try:
            client.connect((address, port))
        except BlockingIOError:
            pass
        held.append(client)
    time.sleep(0.2)
    print("ready", flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
