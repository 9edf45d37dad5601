import { Spinner } from "../../kit/Spinner";

/** The hint over the board while files are dragged over it. */
export function DropFilesHint() {
  return (
    <div className="pointer-events-none absolute inset-0 flex items-center justify-center rounded-2xl border-4 border-[#38bdf8]/70 bg-[#38bdf8]/10">
      <span className="rounded-full bg-white px-4 py-2 text-sm font-semibold text-cyan-700 shadow">
        Drop files here
      </span>
    </div>
  );
}

/** The veil over the board while another project loads. */
export function LoadingProjectVeil() {
  return (
    <div className="absolute inset-0 flex items-center justify-center bg-white/70 backdrop-blur-[4px]">
      <div className="flex items-center gap-2 rounded-full border border-[#e2e8f0] bg-white/90 px-4 py-2 shadow-sm">
        <Spinner size="md" />
        <span className="text-sm text-[#334155]">Loading project…</span>
      </div>
    </div>
  );
}
