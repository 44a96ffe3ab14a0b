# Sourced by the scripts that start Wine: runs the script again, once, with the
# kernel's address randomization off for it and all it starts.
# Debian's Wine is built without its preloader, which keeps the addresses that
# Windows fixes (the shared user data at 0x7ffe0000) free before the kernel
# places anything. Its loader sits at 0x7d000000, and the kernel puts the heap
# at random up to 1 GB above: about one Wine start in four thousand finds the
# heap there and ends with 1 ("failed to map the shared user data").
# Without randomization the heap follows the loader, far below.
read -r _personality </proc/self/personality 2>/dev/null || _personality=0
if [ $((0x$_personality & 0x40000)) -eq 0 ] && setarch "$(uname -m)" -R true 2>/dev/null; then
    exec setarch "$(uname -m)" -R "$0" "$@"
fi
unset _personality
