# Sourced by the browser build's scripts: Debian's Emscripten runs its
# JavaScript tools with the machine's node, which finds Debian's node
# modules (acorn) only through NODE_PATH when it is not Debian's own node.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
