// Debian's Hamlib 4.5 keeps a few hundred bytes from every rig_open of its
// network model that rig_close and rig_cleanup never give back; they are
// Hamlib's, not a fault of the program, and the leak checker of the
// sanitizer build is told so. Linked into the test programs that open
// rigs through Hamlib.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libhamlib.so\n";
}
