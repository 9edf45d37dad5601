import * as DialogPrimitive from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import { type ComponentPropsWithoutRef, type ReactNode, forwardRef } from "react";
import { joinClasses } from "./joinClasses";

export const Dialog = DialogPrimitive.Root;
export const DialogTrigger = DialogPrimitive.Trigger;
export const DialogClose = DialogPrimitive.Close;

export const DialogContent = forwardRef<
  HTMLDivElement,
  ComponentPropsWithoutRef<typeof DialogPrimitive.Content>
>(function DialogContent({ className, children, ...rest }, ref) {
  return (
    <DialogPrimitive.Portal>
      <DialogPrimitive.Overlay className="fixed inset-0 z-40 bg-black/60 backdrop-blur-sm" />
      <DialogPrimitive.Content
        ref={ref}
        className={joinClasses(
          "fixed top-1/2 left-1/2 z-50 w-[460px] max-w-[90vw] -translate-x-1/2 -translate-y-1/2",
          "rounded-2xl border border-[var(--border-color)] bg-[var(--bg-primary)] p-6 text-[var(--text-primary)]",
          "shadow-[0_30px_80px_rgba(17,24,39,0.12)] outline-none",
          "dark:border-white/10 dark:bg-[#0c1224]/95 dark:shadow-[0_20px_60px_rgba(0,0,0,0.3)]",
          className,
        )}
        {...rest}
      >
        {children}
        <DialogPrimitive.Close
          aria-label="Close"
          className="absolute top-3 right-3 rounded-md p-1 text-[var(--text-secondary)] hover:bg-[var(--bg-tertiary)] hover:text-[var(--text-primary)]"
        >
          <X size={16} />
        </DialogPrimitive.Close>
      </DialogPrimitive.Content>
    </DialogPrimitive.Portal>
  );
});

export interface DialogHeaderProps {
  title: ReactNode;
  description?: ReactNode;
  className?: string;
}

export function DialogHeader({ title, description, className }: DialogHeaderProps) {
  return (
    <div className={joinClasses("mb-4 flex flex-col gap-1 pr-6", className)}>
      <DialogPrimitive.Title className="text-lg font-semibold dark:text-white">{title}</DialogPrimitive.Title>
      {description ? (
        <DialogPrimitive.Description className="text-sm text-[var(--text-secondary)] dark:text-[#94a3b8]">
          {description}
        </DialogPrimitive.Description>
      ) : null}
    </div>
  );
}
