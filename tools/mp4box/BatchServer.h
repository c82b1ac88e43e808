#pragma once
// mp4box -batch: the tool started once for a batch of jobs. Loading FFmpeg's libraries costs far more
// than copying the packets of one clip, so a program that cuts hundreds of clips keeps one tool running
// and hands it the jobs one after another. Each job still runs in a process of its own (forked from the
// server, the libraries already loaded), so a job behaves exactly as a separate run: its own exit
// status, its own error output, and a crash or a resource limit ends that job only.
//
// The exchange on the server's standard input and output, all numbers in decimal:
//   the server, once started:  "mp4box-batch 1\n"
//   a job:                     "COUNT\n", then COUNT arguments, each as "LENGTH\n" and LENGTH bytes
//   its answer:                "exit STATUS LENGTH\n" or "signal NUMBER LENGTH\n", then LENGTH bytes of
//                              the job's error output
// The server ends, with status 0, at the end of its input; a malformed job ends it with status 2.

extern const char *const batchOption;    // "-batch", alone on the command line
extern const char *const batchGreeting;  // the first line the server writes, without its newline

// Serves jobs until the end of the standard input. Returns the server's exit status.
int serveBatch();
