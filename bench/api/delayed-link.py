#!/usr/bin/env python3
"""A TCP relay on 127.0.0.1 that delays every byte by DELAY_MS in each direction, so that one
round trip through it takes twice that: a slow link between a client and a local server.

Usage: delayed-link.py DELAY_MS TARGET_PORT   (prints the relay's port on a line, then serves)
"""
import asyncio
import sys


async def pump(reader, writer, delay):
    """Forwards what `reader` gets to `writer`, each chunk `delay` seconds after it came."""
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def send():
        while True:
            due, chunk = await queue.get()
            await asyncio.sleep(max(0.0, due - loop.time()))
            if not chunk:
                writer.close()
                return
            writer.write(chunk)
            await writer.drain()

    sender = asyncio.create_task(send())
    try:
        while True:
            chunk = await reader.read(65536)
            await queue.put((loop.time() + delay, chunk))
            if not chunk:
                break
        await sender
    except (ConnectionError, asyncio.CancelledError):
        sender.cancel()
        writer.close()


async def main():
    delay = int(sys.argv[1]) / 1000.0
    target = int(sys.argv[2])

    async def relay(client_reader, client_writer):
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target)
        await asyncio.gather(pump(client_reader, server_writer, delay),
                             pump(server_reader, client_writer, delay),
                             return_exceptions=True)

    server = await asyncio.start_server(relay, "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


asyncio.run(main())
