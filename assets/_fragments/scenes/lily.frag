<g stroke="#4a2c12" stroke-width="4" stroke-linejoin="round" stroke-linecap="round" transform="scale(1.08)">
  <g fill="#ffffff">
    <path d="M 0 -2 Q 16 -14 0 -28 Q -16 -14 0 -2 Z"/>
    <path d="M 0 -2 Q 16 -14 0 -28 Q -16 -14 0 -2 Z" transform="rotate(60)"/>
    <path d="M 0 -2 Q 16 -14 0 -28 Q -16 -14 0 -2 Z" transform="rotate(120)"/>
    <path d="M 0 -2 Q 16 -14 0 -28 Q -16 -14 0 -2 Z" transform="rotate(180)"/>
    <path d="M 0 -2 Q 16 -14 0 -28 Q -16 -14 0 -2 Z" transform="rotate(240)"/>
    <path d="M 0 -2 Q 16 -14 0 -28 Q -16 -14 0 -2 Z" transform="rotate(300)"/>
  </g>
  <g stroke="#f4a9c0" stroke-width="3">
    <path d="M 0 -8 L 0 -20"/><path d="M 0 -8 L 0 -20" transform="rotate(60)"/><path d="M 0 -8 L 0 -20" transform="rotate(120)"/>
    <path d="M 0 -8 L 0 -20" transform="rotate(180)"/><path d="M 0 -8 L 0 -20" transform="rotate(240)"/><path d="M 0 -8 L 0 -20" transform="rotate(300)"/>
  </g>
  <circle cx="0" cy="0" r="7" fill="#ffd23f" stroke-width="3"/>
  <circle cx="-2" cy="-2" r="2" fill="#ffffff" stroke="none"/>
</g>
