// LeakSanitizer defaults compiled into every program of the sanitizer build;
// LSAN_OPTIONS given at run time still come after them and win.
//
// intercept_tls_get_addr=0: the runtime of g++ 12 guesses the bounds of a
// dynamic thread-local block (a library loaded with dlopen) from the address
// glibc hands back: a block that starts 16 bytes past a page boundary is taken
// for an older glibc's block with a header in front, and the 16 bytes before
// it (the allocator's own chunk header) are read as its start and size. The
// exit check then scans from a bogus address such as 0x1400 and crashes
// ("Tracer caught signal 11", "DTLS 12 at 0x...13ff"). In the shell, the
// block that trips it belongs to libgnutls (Xerces -> libcurl-gnutls), made
// on the main thread by gnutls's own library destructor during exit, and lands
// on that boundary whenever the run happens to make the right number of small
// allocations before it. With the option off the blocks are not guessed; they
// are still scanned, as allocations the dynamic linker made
// (use_ld_allocations), so nothing they point at is reported as a leak, and
// every other leak is reported as before.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
    return "intercept_tls_get_addr=0";
}
