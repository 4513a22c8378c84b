/* The page brings the game's data in packs, the first screens' first: a file the
   game looks for that belongs to a pack still on its way is waited for, the page
   showing that pack's bar, rather than found missing. Every look-up of a file goes
   through stat() first, so the wait sits there (linked with --wrap=stat). */
#include <emscripten.h>
#include <sys/stat.h>

int __real_stat(const char *path, struct stat *st);

EM_JS(int, WebFileOnItsWay, (const char *path), {
	var page = Module['quarvelPage'];
	return page && page.fileOnItsWay ? page.fileOnItsWay(UTF8ToString(path)) : 0;
});

int __wrap_stat(const char *path, struct stat *st)
{
	if (path) {
		while (WebFileOnItsWay(path)) emscripten_sleep(50);
	}
	return __real_stat(path, st);
}
