#!/usr/bin/env python3
"""A TCP relay that adds a delay each way: what tc netem does where the kernel has no netem. Every chunk
read from one side is written to the other `delay` milliseconds after it arrived, in order.

usage: delay_relay.py LISTEN_PORT TARGET_HOST TARGET_PORT DELAY_MS  (prints the port it listens on)"""
import asyncio
import sys


async def pipe(reader, writer, delay):
    queue = asyncio.Queue()

    async def later():
        loop = asyncio.get_running_loop()
        while True:
            due, data = await queue.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if data is None:
                writer.close()
                return
            writer.write(data)
            await writer.drain()

    sender = asyncio.create_task(later())
    loop = asyncio.get_running_loop()
    try:
        while True:
            data = await reader.read(65536)
            await queue.put((loop.time() + delay, data or None))
            if not data:
                break
    except ConnectionError:
        await queue.put((loop.time() + delay, None))
    await sender


async def main():
    listen, host, port, delay = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), float(sys.argv[4]) / 1000

    async def serve(client_reader, client_writer):
        board_reader, board_writer = await asyncio.open_connection(host, port)
        await asyncio.gather(pipe(client_reader, board_writer, delay), pipe(board_reader, client_writer, delay),
                             return_exceptions=True)

    server = await asyncio.start_server(serve, "127.0.0.1", listen)
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


asyncio.run(main())
